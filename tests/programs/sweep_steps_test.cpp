/*
 * Pins the two step sequences of the sweeps, integer lengths and double thresholds, to literal
 * values. Each step comes from the one before it by multiplication, so a different rounding early
 * on would shift the later steps. The sizes and last values fix where each sequence stops.
 */
#include "programs/sweep_steps.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string six_digits(double x) {
  std::ostringstream out;
  out << x;
  return out.str();
}

TEST(SweepSteps, LengthsRiseByAHundredthOfADecadeTruncated) {
  const std::vector<int> n = rpcover::detail::sweep_lengths();
  ASSERT_EQ(n.size(), 212u);
  // The fraction is dropped before the next multiplication: 128 * 1.02329 = 130.98 gives 130, and
  // 130 * 1.02329 = 133.03 gives 133.
  const std::vector<int> head = {100, 102, 104, 106, 108, 110, 112, 114, 116, 118,
                                 120, 122, 124, 126, 128, 130, 133, 136, 139, 142};
  EXPECT_EQ(std::vector<int>(n.begin(), n.begin() + 20), head);
  EXPECT_EQ(std::vector<int>(n.end() - 3, n.end()), (std::vector<int>{9527, 9748, 9975}));
  EXPECT_GT(static_cast<int>(n.back() * 1.023292992280754), 10002);
  for (std::size_t i = 1; i < n.size(); ++i) {
    EXPECT_GE(n[i] - n[i - 1], 2) << "at " << n[i];
  }
}

TEST(SweepSteps, ThresholdsAreARunningProduct) {
  const std::vector<double> eps = rpcover::detail::sweep_thresholds();
  ASSERT_EQ(eps.size(), 49u);
  const std::vector<std::string> head = {"0.01",     "0.011",     "0.0121",    "0.01331",
                                         "0.014641", "0.0161051", "0.0177156", "0.0194872"};
  const std::vector<std::string> tail = {"0.662641", "0.728905", "0.801795", "0.881975",
                                         "0.970172"};
  for (std::size_t k = 0; k < head.size(); ++k) {
    EXPECT_EQ(six_digits(eps[k]), head[k]);
  }
  for (std::size_t k = 0; k < tail.size(); ++k) {
    EXPECT_EQ(six_digits(eps[44 + k]), tail[k]);
  }
  // Compared without a tolerance, because a closed form such as 0.01 * pow(1.1, k) can round
  // differently in the last bits.
  double product = 0.01;
  for (std::size_t k = 0; k < eps.size(); ++k) {
    EXPECT_EQ(eps[k], product) << "k = " << k;
    product *= 1.1;
  }
  EXPECT_LT(eps.back(), 1.0);
}

}  // namespace
