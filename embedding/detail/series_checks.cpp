/*
 * Rejects unusable arguments before an estimate starts, with messages that name the culprit. The
 * two larger checks test the integers first and scan the samples last, so the linear pass runs
 * only once the sizes are known to fit.
 */
#include "embedding/detail/series_checks.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

namespace rpcover::detail {

void check_finite_series(std::span<const double> series) {
  for (std::size_t i = 0; i < series.size(); ++i) {
    if (!std::isfinite(series[i])) {
      throw std::invalid_argument("series index " + std::to_string(i) + " is not finite");
    }
  }
}

void check_max_delay(std::span<const double> series, int max_delay) {
  // Must precede the cast below, where a negative delay would turn into a huge unsigned value and
  // be reported as too long.
  if (max_delay < 1) throw std::invalid_argument("max_delay must be 1 or more");
  if (static_cast<std::size_t>(max_delay) >= series.size()) {
    throw std::invalid_argument("max_delay must be below the series length (" +
                                std::to_string(series.size()) + " samples)");
  }
  check_finite_series(series);
}

}  // namespace rpcover::detail

namespace rpcover::detail {

void check_dimension_arguments(std::span<const double> series, int delay, int max_dimension,
                               std::size_t theiler, int largest) {
  if (delay < 1) throw std::invalid_argument("delay must be 1 or more");
  if (max_dimension < 1) throw std::invalid_argument("max_dimension must be 1 or more");
  if (theiler < 1) throw std::invalid_argument("theiler must be 1 or more");
  const std::size_t span = static_cast<std::size_t>(largest) * static_cast<std::size_t>(delay);
  // The first test guards the subtraction in the second from wrapping. With largest 11, delay 1
  // and theiler 1, span is 11 and the series needs 13 samples.
  if (series.size() < span || series.size() - span < 2 * theiler) {
    throw std::invalid_argument(
        "series of " + std::to_string(series.size()) + " samples is too short for max_dimension " +
        std::to_string(max_dimension) + ", delay " + std::to_string(delay) + " and theiler " +
        std::to_string(theiler) + " (it needs " + std::to_string(span + 2 * theiler) + ")");
  }
  check_finite_series(series);
}

}  // namespace rpcover::detail
