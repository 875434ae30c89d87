#pragma once

// The plot of fixed neighbours a plot request asks for with the neighbours or local_rate
// threshold.

#include <cstddef>
#include <string>
#include <string_view>

#include "phase/neighbour_plot.hpp"
#include "phase/phase_space.hpp"
#include "phase/plot_request.hpp"
#include "phase/threshold.hpp"

namespace rpcover {

// Returns whether the mode makes a plot of fixed neighbours (neighbours, local_rate) rather
// than a plot of one eps.
bool neighbour_mode(ThresholdMode mode);

// Returns "" when `value` suits a neighbours threshold (a whole number, 1 or more) or a local_rate
// one (in (0, 1)), else why not, as threshold_value_problem words it.
std::string neighbour_value_problem(ThresholdMode mode, double value, std::string_view written);

// Returns K of a neighbours or local_rate threshold on a plot of `n` vectors, unchecked: the
// value, or round(q n) with halves away from zero.
std::size_t neighbours_of(const Threshold& threshold, std::size_t n);

// Returns K of the request on a plot of `n` vectors: the value of neighbours, round(q n) (halves
// away from zero) of local_rate q. The neighbours are searched outside the request's Theiler
// window (see NeighbourPlot). Throws std::invalid_argument as check_neighbours and
// neighbours_of_rate do, and for a request of another mode.
std::size_t requested_neighbours(const PlotRequest& request, std::size_t n);

// Returns the plot of fixed neighbours of the request on `space`, in the request's norm and
// window (the comparison plays no part). Throws as requested_neighbours.
NeighbourPlot request_neighbour_plot(const PlotRequest& request, const PhaseSpace& space,
                                     int threads);

}  // namespace rpcover
