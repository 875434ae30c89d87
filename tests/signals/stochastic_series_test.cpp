/*
 * Tests the noise and autoregressive generators by their statistics, by replaying the engine and
 * by small recurrences worked by hand. The random ones draw from the global engine mt, so a test
 * that compares streams seeds it just before the call.
 */
#include "signals/stochastic_series.hpp"

#include "signals/random_source.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <stdexcept>

namespace {

// A series of length 1 is only its start value, so the engine must be left exactly as it was.
TEST(StochasticSeries, ShortLengthsDrawNothing) {
  mt.seed(5);
  const std::mt19937 before = mt;
  EXPECT_EQ(setlinear_ar_simple(1, -0.8, 0.5, 0.1), (Series{0.1}));
  EXPECT_TRUE(setlinear_ar_simple(0, -0.8, 0.5, 0.1).empty());
  EXPECT_TRUE(setrandom(0).empty());
  EXPECT_TRUE(mt == before);
}

TEST(StochasticSeries, NegativeLengthIsALengthError) {
  EXPECT_THROW(setrandom(-1), std::length_error);
  EXPECT_THROW(setlinear_ar_simple(-3, -0.8, 0.5, 0.1), std::length_error);
  std::vector<double> coefficients{1.0}, history{1.0};
  EXPECT_THROW(setlinear_ar2(-1, coefficients, history), std::length_error);
}

TEST(StochasticSeries, UniformNoiseIsInUnitIntervalAndRepeatsWithTheSeed) {
  mt.seed(7);
  const Series a = setrandom(500);
  mt.seed(7);
  const Series b = setrandom(500);
  EXPECT_EQ(a, b);
  ASSERT_EQ(a.size(), 500u);
  for (double v : a) {
    EXPECT_GE(v, 0.0);
    EXPECT_LT(v, 1.0);
  }
}

// Lag-1 autocorrelation a and stationary variance sigma^2 / (1 - a^2) show the
// recurrence x_i = a x_{i-1} + noise without restating it.
TEST(StochasticSeries, AutoregressionHasItsLagOneCorrelationAndVariance) {
  mt.seed(11);
  const int n = 20000;
  const Series x = setlinear_ar_simple(n, -0.8, 0.5, 0.1);
  ASSERT_EQ(x[0], 0.1);
  const double mean = std::accumulate(x.begin(), x.end(), 0.0) / n;
  double c0 = 0.0, c1 = 0.0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    c0 += (x[i] - mean) * (x[i] - mean);
    if (i > 0) {
      c1 += (x[i] - mean) * (x[i - 1] - mean);
    }
  }
  // The lag-1 sum over the lag-0 sum estimates the coefficient. With sigma 0.5 the variance should
  // be near 0.25 / 0.36 = 0.694.
  EXPECT_NEAR(c1 / c0, -0.8, 0.02);
  EXPECT_NEAR(c0 / n, 0.25 / (1 - 0.64), 0.05);
  mt.seed(11);
  EXPECT_EQ(setlinear_ar_simple(n, -0.8, 0.5, 0.1), x);
}

// Every sample takes one fresh normal draw (no spare variate kept between
// calls), added to a times the previous sample; uniform noise draws in index
// order. Replaying the engine by hand pins both streams bit for bit.
TEST(StochasticSeries, DrawsReplayFromTheEngine) {
  mt.seed(21);
  const Series ar = setlinear_ar_simple(50, -0.8, 0.5, 0.1);
  const Series noise = setrandom(20);
  std::mt19937 replay(21);
  double previous = 0.1;
  ASSERT_EQ(ar.size(), 50u);
  EXPECT_EQ(ar[0], 0.1);
  for (std::size_t i = 1; i < ar.size(); ++i) {
    // The distribution is built anew for each sample because a kept one may hold back a second
    // variate and serve it next, which would shift the stream.
    previous = -0.8 * previous + std::normal_distribution<double>(0.0, 0.5)(replay);
    EXPECT_EQ(ar[i], previous) << "sample " << i;
  }
  for (std::size_t i = 0; i < noise.size(); ++i) {
    EXPECT_EQ(noise[i], std::uniform_real_distribution<double>(0.0, 1.0)(replay)) << i;
  }
  // Equal engine states prove that nothing was drawn beyond the samples checked.
  EXPECT_TRUE(mt == replay);
}

// History runs from newest to oldest and is not part of the output. With coefficients {0, 0, 1}
// and history {1, 2, 3} the first sample is the oldest value, 3; it then moves to the front, so 2
// and 1 follow.
TEST(StochasticSeries, LinearRecurrenceFromHistory) {
  struct Case {
    std::vector<double> coefficients, history;
    Series expected;
  };
  const Case cases[] = {
      {{0.5}, {2.0}, {1.0, 0.5, 0.25}},
      {{0, 0, 1}, {1, 2, 3}, {3, 2, 1}},
      {{1, 1}, {1, 0}, {1, 2, 3, 5, 8}},
  };
  // Each case is copied because the vectors are passed as modifiable objects; the checks below
  // require them to come back unchanged.
  for (Case c : cases) {
    const auto coefficients = c.coefficients;
    const auto history = c.history;
    EXPECT_EQ(setlinear_ar2(static_cast<int>(c.expected.size()), c.coefficients, c.history),
              c.expected);
    EXPECT_EQ(c.coefficients, coefficients);
    EXPECT_EQ(c.history, history);
  }
}

}  // namespace
