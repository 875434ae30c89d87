#pragma once

// The plain dense plot of a phase space, for checking the code that never forms it.

#include <cstddef>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "recurrence/recurrence_matrix.hpp"

namespace test_support {

// Returns the N x N plot of `space` under `rule`, cell by cell from is_recurrent.
inline RecurrenceMatrix dense_plot(const rpcover::PhaseSpace& space,
                                   const rpcover::RecurrenceRule& rule) {
  const auto n = static_cast<Eigen::Index>(space.size);
  RecurrenceMatrix m(n, n);
  for (Eigen::Index j = 0; j < n; ++j) {
    for (Eigen::Index i = 0; i < n; ++i) {
      m(i, j) = rpcover::is_recurrent(space, static_cast<std::size_t>(i), space,
                                      static_cast<std::size_t>(j), rule);
    }
  }
  return m;
}

}  // namespace test_support
