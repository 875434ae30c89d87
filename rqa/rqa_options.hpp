#pragma once

#include <cstddef>

#include "toolbox/progress.hpp"

namespace rpcover {

// Settings of a recurrence quantification.
struct RqaOptions {
  std::size_t theiler = 1;  // cells with |i - j| < theiler are left out (1: the main diagonal)
  std::size_t lmin = 2;     // shortest diagonal line counted by DET, L, ENTR (>= 1)
  std::size_t vmin = 2;     // shortest vertical line counted by LAM, TT, VENTR (>= 1)
  int threads = 0;          // 0: all cores
  ProgressCallback progress;
};

}  // namespace rpcover
