#include "recurrence/error_rate.hpp"

#include <cstdlib>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "recurrence/error_count.hpp"
#include "signals/random_source.hpp"

namespace {

// The two-argument random_shuffle: C - 1 rand() calls, in this order.
void shuffle_with_rand(std::vector<int>& order) {
  // 32-bit division: rand() and the column count both fit, and it is the cost of the shuffle.
  const auto size = static_cast<unsigned>(order.size());
  for (unsigned i = 1; i < size; ++i) {
    const unsigned j = static_cast<unsigned>(std::rand()) % (i + 1);
    if (i != j) std::swap(order[i], order[j]);
  }
}

}  // namespace

double error_rate(RecurrenceMatrix& matrix, int a, int trials) {
  const int columns = static_cast<int>(matrix.cols());
  if (columns < 2 || a < 0 || a > columns || trials < 0) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  std::vector<int> order(static_cast<std::size_t>(columns));
  std::iota(order.begin(), order.end(), 0);
  std::vector<int> inputs(static_cast<std::size_t>(a));
  ErrorCountWorkspace workspace;
  double sum = 0.0;
  for (int t = 0; t < trials; ++t) {
    shuffle_with_rand(order);
    std::copy(order.begin(), order.begin() + a, inputs.begin());
    const int target = randuniform(columns - 2) + 1;
    sum += static_cast<double>(search_error_count(matrix, inputs, target, workspace));
  }
  return sum / static_cast<double>(trials);
}
