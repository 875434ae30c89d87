#include "embedding/false_neighbours.hpp"

#include <cmath>
#include <stdexcept>

#include "embedding/detail/nearest_neighbour.hpp"
#include "embedding/detail/series_checks.hpp"

namespace rpcover {

namespace {

void check_options(std::span<const double> series, const FalseNeighbourOptions& options) {
  detail::check_dimension_arguments(series, options.delay, options.max_dimension, options.theiler,
                                    options.max_dimension);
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

// Returns a distance in compared form as a distance.
double plain_distance(double compared, Norm norm) {
  return norm == Norm::euclidean ? std::sqrt(compared) : compared;
}

}  // namespace

FalseNeighbours false_nearest_neighbours(std::span<const double> series,
                                         const FalseNeighbourOptions& options) {
  check_options(series, options);
  const double spread = series_spread(series);
  const auto delay = static_cast<std::size_t>(options.delay);
  FalseNeighbours result;
  for (int m = 1; m <= options.max_dimension; ++m) {
    const auto dimension = static_cast<std::size_t>(m);
    const detail::DelayVectors vectors{series, series.size() - dimension * delay, dimension, delay};
    const detail::DelayVectors extended{series, vectors.count, dimension + 1, delay};
    const std::vector<detail::Neighbour> nearest =
        detail::nearest_neighbours(vectors, options.norm, options.theiler, false, options.threads);
    std::size_t by_distance = 0;
    std::size_t by_size = 0;
    std::size_t by_either = 0;
    for (std::size_t i = 0; i < vectors.count; ++i) {
      const std::size_t j = nearest[i].index;
      const double r_m = plain_distance(nearest[i].distance, options.norm);
      const double d = std::abs(series[i + dimension * delay] - series[j + dimension * delay]);
      const double r_next =
          plain_distance(detail::compared_distance(extended, i, j, options.norm), options.norm);
      const bool distance_false = d > options.r_tol * r_m;
      const bool size_false = r_next > options.a_tol * spread;
      by_distance += distance_false;
      by_size += size_false;
      by_either += distance_false || size_false;
    }
    const double n = static_cast<double>(vectors.count);
    result.rows.push_back({m, vectors.count, static_cast<double>(by_distance) / n,
                           static_cast<double>(by_size) / n, static_cast<double>(by_either) / n});
    if (!result.suggested && result.rows.back().share < options.threshold) result.suggested = m;
  }
  return result;
}

}  // namespace rpcover
