#pragma once

// Dense recurrence, cross and joint plots written into numpy bool arrays.

#include <cstddef>
#include <cstdint>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "toolbox/progress.hpp"

namespace rpcover::python {

// Throws std::invalid_argument when a rows x columns plot has more than max_cells cells, with
// a message that gives the size, the limit and the way out (the measures store no plot).
void check_plot_size(std::size_t rows, std::size_t columns, std::size_t max_cells);

// Writes the plot of vectors of `a` (rows) against those of `b` (columns) under `rule` into
// out[i * b.size + j] (1 recurrent, 0 not), rows in parallel blocks. When `second` is set the
// plot is the AND with the plot of second_a against second_b under second_rule (the joint
// plot). Needs no GIL; throws Cancelled when progress asks it to stop.
struct PlotPair {
  const PhaseSpace* a = nullptr;
  const PhaseSpace* b = nullptr;
  RecurrenceRule rule;
};
void fill_plot(const PlotPair& first, const PlotPair* second, std::uint8_t* out, int threads,
               const ProgressCallback& progress);

}  // namespace rpcover::python
