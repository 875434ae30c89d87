#pragma once

// Dense recurrence, cross and joint plots written into numpy bool arrays.

#include <cstddef>
#include <cstdint>

#include "phase/neighbour_plot.hpp"
#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "toolbox/progress.hpp"

namespace rpcover::python {

// Throws std::invalid_argument when a rows x columns plot has more than max_cells cells, with
// a message that gives the size, the limit and the way out (the measures store no plot).
void check_plot_size(std::size_t rows, std::size_t columns, std::size_t max_cells);

// The vectors of `a` (rows) against those of `b` (columns) under `rule`; a == b for the
// recurrence plot of one space.
struct PlotPair {
  const PhaseSpace* a = nullptr;
  const PhaseSpace* b = nullptr;
  RecurrenceRule rule;
};

// Writes the plot of `first` into out[i * first.b->size + j] (1 recurrent, 0 not), blocks of
// rows in parallel; the plot of one space comes from the library's column kernel. When `second`
// (the plot of one space of as many vectors) is set, the result is the AND of both: the joint
// plot. Needs no GIL; throws Cancelled when progress asks it to stop.
void fill_plot(const PlotPair& first, const PlotPair* second, std::uint8_t* out, int threads,
               const ProgressCallback& progress);

// Writes the plot of fixed neighbours into out[i * plot.size + j] (1 where i is a neighbour of
// column j), over cells already 0.
void fill_neighbour_plot(const NeighbourPlot& plot, std::uint8_t* out);

}  // namespace rpcover::python
