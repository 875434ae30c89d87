#pragma once

// The swept parameter values of the length and threshold sweeps.

#include <vector>

namespace rpcover::detail {

// Returns the series lengths of the length sweep: 100 first, then each the
// previous one times 1.023292992280754 (a hundredth of a decade) in double
// precision truncated to an int, for as long as it stays at most 10002. The
// truncation makes every step at least 2: 212 lengths, 100, 102, ..., 9975.
inline std::vector<int> sweep_lengths() {
  std::vector<int> lengths;
  for (int n = 100; n <= 10002; n = static_cast<int>(n * 1.023292992280754)) {
    lengths.push_back(n);
  }
  return lengths;
}

// Returns the 49 thresholds of the threshold sweep, 0.01 * 1.1^k for k = 0 ..
// 48, each the previous one times 1.1 (repeated multiplication, so the last
// bits are those of the running product, not of a fresh power).
inline std::vector<double> sweep_thresholds() {
  std::vector<double> thresholds;
  double eps = 0.01;
  for (int k = 0; k < 49; ++k) {
    thresholds.push_back(eps);
    eps *= 1.1;
  }
  return thresholds;
}

}  // namespace rpcover::detail
