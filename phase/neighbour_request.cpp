/*
 * Turns a plot request's threshold into a neighbour count K and then into a plot.
 * requested_neighbours checks the value against the plot's size and Theiler window before
 * request_neighbour_plot hands it on, whereas neighbours_of only converts.
 */
#include "phase/neighbour_request.hpp"

#include <cmath>
#include <stdexcept>

namespace rpcover {

bool neighbour_mode(ThresholdMode mode) {
  return mode == ThresholdMode::neighbours || mode == ThresholdMode::local_rate;
}

std::string neighbour_value_problem(ThresholdMode mode, double value, std::string_view written) {
  if (mode == ThresholdMode::local_rate) {
    // NaN fails both comparisons and so gets the message.
    if (value > 0 && value < 1) return {};
    return std::string(written) + " is not a local rate in (0, 1)";
  }
  // The upper bound also refuses infinity, which equals its own floor; below 2^53 every whole
  // number is exact in a double.
  if (value >= 1 && value == std::floor(value) && value < 0x1p53) return {};
  return std::string(written) + " is not a whole number of neighbours, 1 or more";
}

// Expects a value that was already checked: a rate of 0.04 on 10 vectors quietly gives 0 here,
// where neighbours_of_rate throws.
std::size_t neighbours_of(const Threshold& threshold, std::size_t n) {
  if (threshold.mode == ThresholdMode::local_rate) {
    return static_cast<std::size_t>(std::round(threshold.value * static_cast<double>(n)));
  }
  return static_cast<std::size_t>(threshold.value);
}

std::size_t requested_neighbours(const PlotRequest& request, std::size_t n) {
  const double value = request.threshold.value;
  if (request.threshold.mode == ThresholdMode::local_rate) {
    return neighbours_of_rate(value, n, request.theiler);
  }
  if (request.threshold.mode != ThresholdMode::neighbours) {
    throw std::invalid_argument("the threshold is not a number of neighbours");
  }
  // Must come before the cast below, which would drop a fraction and is undefined for NaN or
  // negative values such as -1.
  if (!neighbour_value_problem(ThresholdMode::neighbours, value, "").empty()) {
    throw std::invalid_argument("neighbours must be a whole number, 1 or more");
  }
  const auto k = static_cast<std::size_t>(value);
  check_neighbours(k, n, request.theiler);
  return k;
}

NeighbourPlot request_neighbour_plot(const PlotRequest& request, const PhaseSpace& space,
                                     int threads) {
  return neighbour_plot(space, requested_neighbours(request, space.size), request.norm,
                        request.theiler, threads);
}

}  // namespace rpcover
