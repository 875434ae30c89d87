#pragma once

// Choosing the dimension of an embedding by Cao's (1997) E1 and E2.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "phase/recurrence_rule.hpp"
#include "toolbox/progress.hpp"

namespace rpcover {

struct CaoOptions {
  int delay = 1;                // tau >= 1
  int max_dimension = 10;       // d runs 1 ... max_dimension
  std::size_t theiler = 1;      // neighbours j of i need |i - j| >= theiler (1: all but i)
  double tolerance = 0.05;      // E1 counts as saturated when it changes by at most this, > 0
  Norm norm = Norm::maximum;    // the norm of the paper
  int threads = 0;              // as in parallel_for (0: every core)
  ProgressCallback progress{};  // as in parallel_for, over the whole run (d + 1 stages)
};

// Cao's quantities at one dimension d.
struct CaoRow {
  int dimension = 0;
  std::size_t vectors = 0;  // vectors with a neighbour at positive distance, of N - d tau
  double e = 0;             // E(d), the mean of a(i, d)
  double e_star = 0;        // E*(d), the mean of |x_{i+d tau} - x_{n+d tau}|
  double e1 = 0;            // E1(d) = E(d + 1) / E(d)
  double e2 = 0;            // E2(d) = E*(d + 1) / E*(d)
};

struct CaoCurves {
  std::vector<CaoRow> rows;      // d = 1 ... max_dimension
  std::optional<int> suggested;  // none when E1 does not saturate within max_dimension
};

// Returns Cao's E1(d) and E2(d) for d = 1 ... max_dimension, which takes E and E* at
// d = 1 ... max_dimension + 1. At d the vectors taking part are those that exist at d + 1:
// y_i(d) for i = 0 ... N - d tau - 1. Each finds its nearest neighbour n among them with
// |i - n| >= theiler and a positive distance (vectors equal to y_i are passed over, as the
// paper asks; of equal distances the lowest n) in `norm` (the maximum norm by default, as in
// the paper); a(i, d) = |y_i(d+1) - y_n(d+1)| / |y_i(d) - y_n(d)|. A vector without such a
// neighbour is left out of E(d) and E*(d); with none left they are NaN. The suggested
// dimension is the first d in 1 ... max_dimension - 1 with |E1(d + 1) - E1(d)| <= tolerance
// (E1 stops changing from d on). E2 is returned but not used to suggest: E2 near 1 for every
// d marks a series without determinism. Throws std::invalid_argument naming the parameter for
// delay, max_dimension or theiler below 1, tolerance not above 0, a non-finite sample, and a
// series shorter than (max_dimension + 1) tau + 2 theiler.
CaoCurves cao_dimension(std::span<const double> series, const CaoOptions& options = {});

}  // namespace rpcover
