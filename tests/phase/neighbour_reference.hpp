#pragma once

// The plain reference of the plot of fixed neighbours: every pair compared, each column's
// candidates sorted by (distance, index) and the first K kept.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"

namespace brute {

// Returns, per column j, the K rows nearest v_j outside the window, increasing.
inline std::vector<std::vector<std::size_t>> neighbour_columns(const rpcover::PhaseSpace& space,
                                                               std::size_t k, rpcover::Norm norm,
                                                               std::size_t theiler) {
  std::vector<std::vector<std::size_t>> columns(space.size);
  for (std::size_t j = 0; j < space.size; ++j) {
    std::vector<std::pair<double, std::size_t>> candidates;
    for (std::size_t i = 0; i < space.size; ++i) {
      if ((i > j ? i - j : j - i) < theiler) continue;
      candidates.emplace_back(rpcover::compared_distance(space, j, space, i, norm), i);
    }
    std::sort(candidates.begin(), candidates.end());
    for (std::size_t r = 0; r < k; ++r) columns[j].push_back(candidates[r].second);
    std::sort(columns[j].begin(), columns[j].end());
  }
  return columns;
}

}  // namespace brute
