/*
 * Measures, for each embedding dimension m up to a maximum, how many vectors have a nearest
 * neighbour that stops being near once one more coordinate is added. The options are checked first
 * and the spread of the whole series is taken once, as the scale for the size test. Each pass then
 * embeds the series at m and at m + 1, searches for neighbours at m, tests each pair at m + 1 and
 * adds one row of shares to the result.
 */
#include "embedding/false_neighbours.hpp"

#include <cmath>
#include <stdexcept>

#include "embedding/detail/nearest_neighbour.hpp"
#include "embedding/detail/series_checks.hpp"
#include "phase/phase_space.hpp"

namespace rpcover {

namespace {

void check_options(std::span<const double> series, const FalseNeighbourOptions& options) {
  detail::check_dimension_arguments(series, options.delay, options.max_dimension, options.theiler,
                                    options.max_dimension);
  // The test is negated so that NaN, which compares false with everything, is refused as well.
  if (!(options.r_tol > 0 && std::isfinite(options.r_tol))) {
    throw std::invalid_argument("r_tol must be a finite number above 0");
  }
  if (!(options.a_tol > 0 && std::isfinite(options.a_tol))) {
    throw std::invalid_argument("a_tol must be a finite number above 0");
  }
  if (!(options.threshold > 0 && options.threshold <= 1)) {
    throw std::invalid_argument("threshold must lie in (0, 1]");
  }
}

// Returns the standard deviation of the series with divisor N.
double series_spread(std::span<const double> series) {
  double mean = 0;
  for (double x : series) mean += x;
  mean /= static_cast<double>(series.size());
  double sum = 0;
  for (double x : series) sum += (x - mean) * (x - mean);
  return std::sqrt(sum / static_cast<double>(series.size()));
}

}  // namespace

FalseNeighbours false_nearest_neighbours(std::span<const double> series,
                                         const FalseNeighbourOptions& options) {
  check_options(series, options);
  const double spread = series_spread(series);
  FalseNeighbours result;
  for (int m = 1; m <= options.max_dimension; ++m) {
    // The vectors at m are the first N - m tau of the embedding, those that exist at m + 1.
    const PhaseSpace space = embed(series, {m, options.delay});
    // With 100 samples, delay 2 and m = 3, the space at m has 96 vectors and this one 94, so
    // search and shares are limited to those 94.
    const PhaseSpace extended = embed(series, {m + 1, options.delay});
    const std::size_t count = extended.size;
    const std::vector<detail::Neighbour> nearest = detail::nearest_neighbours(
        space, count, options.norm, options.theiler, false, options.threads,
        stage_progress(options.progress, static_cast<std::uint64_t>(m - 1),
                       static_cast<std::uint64_t>(options.max_dimension)));
    // Coordinates count from 0, so index m is the one that m + 1 adds.
    const std::span<const double> added = extended.coordinate(static_cast<std::size_t>(m));
    std::size_t by_distance = 0;
    std::size_t by_size = 0;
    std::size_t by_either = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t j = nearest[i].index;
      const double r_m = detail::plain_distance(nearest[i].distance, options.norm);
      const double d = std::abs(added[i] - added[j]);
      const double r_next = detail::plain_distance(
          compared_distance(extended, i, extended, j, options.norm), options.norm);
      // With r_tol = 10 and r_m = 0.1, d = 1.5 is false and d = 0.8 is not. Both tests are strict,
      // so in a constant series, where d and r_next are 0, no neighbour is false.
      const bool distance_false = d > options.r_tol * r_m;
      const bool size_false = r_next > options.a_tol * spread;
      by_distance += distance_false;
      by_size += size_false;
      // Counted apart because a neighbour can fail both tests: 5 by distance and 3 by size with 2
      // in common make 6, not 8.
      by_either += distance_false || size_false;
    }
    const double n = static_cast<double>(count);
    result.rows.push_back({m, count, static_cast<double>(by_distance) / n,
                           static_cast<double>(by_size) / n, static_cast<double>(by_either) / n});
    // Only the first m below the threshold is kept; the loop still runs on to fill the remaining
    // rows.
    if (!result.suggested && result.rows.back().share < options.threshold) result.suggested = m;
  }
  return result;
}

}  // namespace rpcover
