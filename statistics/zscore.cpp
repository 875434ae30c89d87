/*
 * Flags samples that stray from a moving mean by more than a multiple of the moving deviation.
 * Each step tests against the statistics of the step before, then stores a filtered value and new
 * statistics for later steps, so the loop must run in order.
 */
#include "statistics/statistics.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>

std::vector<std::int32_t> Statistics::zscore(const Series& data, int lag, double threshold,
                                             double influence) {
  const std::size_t n = data.size();
  // The sign is tested first, because a negative lag would convert to a huge unsigned value.
  if (lag < 0 || n <= static_cast<std::size_t>(lag) + 2) {
    return {};
  }
  if (threshold < 0.00001) {
    threshold = stdev(&data);
  }
  if (influence < 0.00001) {
    influence = 0.5;
  }
  const auto w = static_cast<std::size_t>(lag);
  std::vector<std::int32_t> signals(n);
  Series filtered(n), mean(n), deviation(n);
  const Series first(data.begin(), data.begin() + lag);
  // Seeds slot w, which the first pass reads as i - 1.
  mean[w] = average(&first);
  deviation[w] = stdev(&first);
  for (std::size_t i = w + 1; i < n; ++i) {
    if (std::abs(data[i] - mean[i - 1]) > threshold * deviation[i - 1]) {
      signals[i] = data[i] > mean[i - 1] ? 1 : -1;
      // A flagged sample is damped: influence 0.5, sample 10 and previous value 2 store 6.
      filtered[i] = influence * data[i] + (1 - influence) * filtered[i - 1];
    } else {
      signals[i] = 0;
      filtered[i] = data[i];
    }
    // With w = 3 and i = 5 the window holds entries 2, 3 and 4.
    const Series window(filtered.begin() + static_cast<std::ptrdiff_t>(i - w),
                        filtered.begin() + static_cast<std::ptrdiff_t>(i));
    mean[i] = average(&window);
    deviation[i] = stdev(&window);
  }
  return signals;
}
