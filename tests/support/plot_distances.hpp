#pragma once

// The distances of a plot cell by cell, and the rates an eps gives among them, for checking
// the threshold searches that never gather every cell.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"

namespace test_support {

// Returns the compared distances of every cell of the plot of `a` against `b` outside the
// window |i - j| >= w, the brute-force way (a against itself: the recurrence plot, each cell
// and its mirror).
inline std::vector<double> all_distances(const rpcover::PhaseSpace& a, const rpcover::PhaseSpace& b,
                                         rpcover::Norm norm, std::size_t w) {
  std::vector<double> d;
  for (std::size_t i = 0; i < a.size; ++i) {
    for (std::size_t j = 0; j < b.size; ++j) {
      if ((i > j ? i - j : j - i) >= w) d.push_back(rpcover::compared_distance(a, i, b, j, norm));
    }
  }
  return d;
}

// Returns the share of the compared distances `d` that eps takes under the comparison.
inline double counted_rate(const std::vector<double>& d, double eps, rpcover::Norm norm,
                           rpcover::Comparison cmp) {
  const double t = norm == rpcover::Norm::euclidean ? eps * eps : eps;
  return static_cast<double>(std::count_if(d.begin(), d.end(),
                                           [&](double v) { return rpcover::within(v, t, cmp); })) /
         static_cast<double>(d.size());
}

}  // namespace test_support
