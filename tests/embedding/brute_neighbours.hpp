#pragma once

// Plain references for the neighbour searches: every pair of vectors compared, from the
// phase-space embedding of the library's phase folder.

#include <cstddef>
#include <random>
#include <span>
#include <vector>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"

namespace brute {

struct Nearest {
  std::size_t index = static_cast<std::size_t>(-1);  // -1: none
  double distance = 0;                               // compared form
};

// Returns the first `count` delay vectors of dimension m of the series.
inline rpcover::PhaseSpace first_vectors(std::span<const double> series, int m, int delay,
                                         std::size_t count) {
  return rpcover::vector_range(rpcover::embed(series, {m, delay}), 0, count);
}

// Returns, for every vector, the j with |i - j| >= theiler nearest to it (the first found
// in increasing j, so the lowest on ties), passing over distance 0 when positive_only.
inline std::vector<Nearest> nearest(const rpcover::PhaseSpace& space, rpcover::Norm norm,
                                    std::size_t theiler, bool positive_only) {
  std::vector<Nearest> result(space.size);
  for (std::size_t i = 0; i < space.size; ++i) {
    for (std::size_t j = 0; j < space.size; ++j) {
      if ((i > j ? i - j : j - i) < theiler) continue;
      const double d = rpcover::compared_distance(space, i, space, j, norm);
      if (positive_only && d == 0) continue;
      if (result[i].index == static_cast<std::size_t>(-1) || d < result[i].distance) {
        result[i] = {j, d};
      }
    }
  }
  return result;
}

// Returns n uniform samples on [0, 1), or with `levels` > 0 those samples rounded to
// 0, 1, ..., levels, which makes many equal distances and equal vectors.
inline std::vector<double> random_series(std::size_t n, unsigned seed, int levels = 0) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  std::vector<double> x(n);
  for (double& v : x) {
    v = uniform(engine);
    if (levels > 0) v = static_cast<double>(static_cast<int>(v * (levels + 1)));
  }
  return x;
}

}  // namespace brute
