/*
 * Builds the leave-one-out sets of a series, so {1, 2, 3} gives {2, 3}, {1, 3} and {1, 2}.
 */
#include "statistics/statistics.hpp"

#include <cstddef>

std::vector<Series> Statistics::makebootstrapdata(const Series* data) {
  const std::size_t n = data->size();
  std::vector<Series> sets(n);
  // The early return keeps n - 1 from wrapping around.
  if (n == 0) {
    return sets;
  }
  Series work(n - 1);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t k = 0;
    for (std::size_t j = 0; j < n; ++j) {
      if (j != i) {
        work[k++] = (*data)[j];
      }
    }
    sets[i] = work;
  }
  return sets;
}
