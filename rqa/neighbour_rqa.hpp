#pragma once

// Recurrence quantification of a plot of fixed neighbours.

#include "phase/neighbour_plot.hpp"
#include "rqa/rqa_measures.hpp"
#include "rqa/rqa_options.hpp"

namespace rpcover {

// Returns the measures of the plot. The plot is not symmetric, so its lines are followed on the
// whole plot, both sides of the main diagonal (as in a cross plot), and the diagonal rates count
// the cells of diagonals k and -k together. The window left out is the plot's own, the one its
// neighbours were searched outside (options.theiler is not used), so RR is K N over the cells
// outside it. Throws std::invalid_argument for a plot without vectors and as rqa() for the line
// options and threads; the result is the same, bit for bit, for every thread count.
RqaMeasures neighbour_rqa(const NeighbourPlot& plot, const RqaOptions& options = {});

}  // namespace rpcover
