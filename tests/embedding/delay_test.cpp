#include "embedding/delay.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "tests/embedding/lorenz.hpp"

namespace {

using rpcover::autocorrelation;
using rpcover::mutual_information;

// The series 0, 0, 1, 1, 0, 0, 1, 1, ..., 0 with two bins: each sample fixes the one two steps
// on (I = ln 2 at tau 0 and 2) and says nothing of the next (the four pairs are equally
// frequent, I = 0 at tau 1, the first minimum).
TEST(MutualInformation, PeriodFourSeries) {
  std::vector<double> x;
  for (int k = 0; k < 50; ++k) x.insert(x.end(), {0, 0, 1, 1});
  x.push_back(0);
  const rpcover::MutualInformation mi = mutual_information(x, {.max_delay = 3, .bins = 2});
  ASSERT_EQ(mi.information.size(), 4u);
  // 101 zeros and 100 ones: I(0) is the entropy of that split.
  const double p0 = 101.0 / 201, p1 = 100.0 / 201;
  EXPECT_NEAR(mi.information[0], -p0 * std::log(p0) - p1 * std::log(p1), 1e-12);
  EXPECT_EQ(mi.information[1], 0.0);
  EXPECT_NEAR(mi.information[2], std::numbers::ln2, 1e-3);
  EXPECT_EQ(mi.first_minimum, 1);
  // The maximum falls in the last bin: 0, 0.5, 1 in two bins are 0, 1, 1, the same pattern.
  std::vector<double> scaled = x;
  for (std::size_t t = 0; t < scaled.size(); ++t) scaled[t] *= t % 2 == 0 ? 0.5 : 1.0;
  EXPECT_EQ(mutual_information(scaled, {.max_delay = 3, .bins = 2}).information, mi.information);
}

// Without an interior point, or without a descent (a constant series), there is no minimum.
TEST(MutualInformation, NoMinimumWithinMaxDelay) {
  std::vector<double> x;
  for (int k = 0; k < 50; ++k) x.insert(x.end(), {0, 0, 1, 1});
  EXPECT_EQ(mutual_information(x, {.max_delay = 1, .bins = 2}).first_minimum, std::nullopt);
  const auto flat = mutual_information(std::vector<double>(100, 3.0), {.max_delay = 10});
  EXPECT_EQ(flat.first_minimum, std::nullopt);
  EXPECT_EQ(flat.information, std::vector<double>(11, 0.0));
}

// The Lorenz x at dt 0.01 with 16 bins: the first minimum is 16 steps (0.16 time units).
TEST(MutualInformation, LorenzFirstMinimum) {
  EXPECT_EQ(mutual_information(lorenz_x(20000), {.max_delay = 60}).first_minimum, 16);
}

// A sine of period 38 over 100 periods: r(tau) = cos(2 pi tau / 38) (N - tau) / N up to end
// terms of about 0.002, first zero between 9 and 10, below 1/e between 7 and 8 (r(7) = 0.40,
// r(8) = 0.25); with max_delay 5 neither is reached.
TEST(Autocorrelation, SineOfPeriod38) {
  std::vector<double> x(3800);
  for (std::size_t t = 0; t < x.size(); ++t)
    x[t] = std::sin(2 * std::numbers::pi * static_cast<double>(t) / 38.0);
  const rpcover::Autocorrelation r = autocorrelation(x, 20);
  ASSERT_EQ(r.correlation.size(), 21u);
  EXPECT_DOUBLE_EQ(r.correlation[0], 1.0);
  EXPECT_NEAR(r.correlation[7], std::cos(2 * std::numbers::pi * 7 / 38) * 3793 / 3800, 3e-3);
  EXPECT_EQ(r.first_zero, 10);
  EXPECT_EQ(r.below_inverse_e, 8);
  const rpcover::Autocorrelation short_reach = autocorrelation(x, 5);
  EXPECT_EQ(short_reach.first_zero, std::nullopt);
  EXPECT_EQ(short_reach.below_inverse_e, std::nullopt);
}

TEST(Delay, BadArgumentsNameTheParameter) {
  const std::vector<double> x = {1, 2, 3, 4, 5};
  const std::vector<double> with_inf = {1, 2, INFINITY, 4, 5};
  const auto throws = [](auto call, const char* message) {
    EXPECT_THAT(call, testing::ThrowsMessage<std::invalid_argument>(testing::HasSubstr(message)));
  };
  throws([&] { mutual_information(x, {.max_delay = 0}); }, "max_delay must be 1 or more");
  throws([&] { mutual_information(x, {.max_delay = 5}); },
         "max_delay must be below the series length");
  throws([&] { mutual_information(x, {.max_delay = 2, .bins = 1}); }, "bins must be 2 or more");
  throws([&] { mutual_information(with_inf, {.max_delay = 2}); }, "series index 2 is not finite");
  throws([&] { autocorrelation(x, 0); }, "max_delay must be 1 or more");
  throws([&] { autocorrelation(x, 5); }, "max_delay must be below the series length");
  throws([&] { autocorrelation(with_inf, 2); }, "series index 2 is not finite");
  throws([&] { autocorrelation(std::vector<double>(5, 1.0), 2); }, "series must not be constant");
}

}  // namespace
