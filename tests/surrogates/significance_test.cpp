/*
 * Tests the surrogate significance test from its rank arithmetic up to its statistical behaviour.
 * Helpers build seeded linear series, chaotic series and a measure function that embeds a series
 * and returns DET, with the cover error on request. The test driver applies that function to the
 * data and to every surrogate, and the ranks of the data among the surrogates give the p-values.
 * Linear Gaussian input must yield nearly uniform p-values, while chaotic maps must reach the
 * smallest p-value that 99 surrogates allow.
 */
#include "surrogates/significance.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "cover/cover_estimate.hpp"
#include "phase/phase_space.hpp"
#include "rqa/quantify.hpp"
#include "signals/deterministic_series.hpp"
#include "statistics/draw_engine.hpp"

namespace {

using rpcover::NamedValue;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// DET (m = 2, fixed eps, maximum norm) and the cover error (k = 10, T = 200) of a series, each
// on one thread, as a test runs them concurrently.
rpcover::MeasureFunction det_and_cover(double eps, bool with_cover) {
  // The settings are captured by value because the returned function outlives this call.
  return [=](std::span<const double> x) {
    const rpcover::PhaseSpace space = rpcover::embed(x, {2, 1});
    const rpcover::RecurrenceRule rule{rpcover::Norm::maximum, rpcover::Comparison::less, eps};
    rpcover::RqaOptions rqa_options;
    rqa_options.threads = 1;
    std::vector<NamedValue> out{{"DET", rpcover::rqa(space, rule, rqa_options).DET}};
    if (with_cover) {
      rpcover::CoverOptions cover;
      cover.inputs = 10;
      cover.trials = 200;
      cover.threads = 1;
      out.push_back({"cover", rpcover::cover_error(space, rule, cover).mean_error_over_n});
    }
    return out;
  };
}

// The policy is fixed because det_and_cover carries its own eps and applies it unchanged to each
// surrogate.
rpcover::SignificanceOptions fourier_test(std::size_t k, std::uint64_t seed) {
  rpcover::SignificanceOptions options;
  options.surrogates = k;
  options.surrogate.method = rpcover::SurrogateMethod::fourier;
  options.surrogate.seed = seed;
  options.threshold_policy = rpcover::ThresholdPolicy::fixed;
  return options;
}

// An AR(1) series x' = 0.6 x + e, e standard normal, seeded.
std::vector<double> ar1(std::size_t n, std::uint64_t seed) {
  rpcover::DrawEngine engine(seed);
  std::vector<double> x(n);
  double a = 0;
  // The start at 0 is forgotten after 100 steps, since its weight shrinks to 0.6^100, about 1e-22.
  for (int burn = 0; burn < 100; ++burn) a = 0.6 * a + rpcover::draw_normal(engine);
  // The chained assignment stores the new state in a for the next step and in the output at once.
  for (double& v : x) v = a = 0.6 * a + rpcover::draw_normal(engine);
  return x;
}

// The x coordinate of the Henon map x' = 1 - 1.4 x^2 + y, y' = 0.3 x from (0.1, 0.1), after 100
// steps to the attractor.
std::vector<double> henon(std::size_t n) {
  double x = 0.1, y = 0.1;
  std::vector<double> out(n + 100);
  for (double& v : out) {
    const double next = 1 - 1.4 * x * x + y;
    // This must read the old x, so it comes before x is overwritten. From (0.1, 0.1) the first
    // step gives next = 1 - 0.014 + 0.1 = 1.086 and y = 0.03.
    y = 0.3 * x;
    v = x = next;
  }
  return {out.begin() + 100, out.end()};
}

// With r_le and r_ge the counts of surrogates at or below and at or above the data, the one-sided
// p-values are (r + 1) / (valid + 1), and the two-sided one is twice the smaller, capped at 1. For
// data 2 that is 3/5 and 4/5, and 2 * 3/5 is cut to 1. For data 9 the NaN drops out, leaving valid
// = 3 and thus 4/4 and 1/4.
TEST(MeasureTest, RanksCountTiesAgainstTheDataAndSkipNaN) {
  struct Case {
    double data;
    std::vector<double> values;
    double p_less, p_greater, p_two_sided;
  };
  const std::vector<Case> cases{
      // r_le = 2 (1, 2), r_ge = 3 (2, 3, 4): ties count on both sides.
      {2, {1, 2, 3, 4}, 3.0 / 5, 4.0 / 5, 1},
      {0, {1, 2, 3, 4}, 1.0 / 5, 5.0 / 5, 2.0 / 5},
      {9, {1, 2, kNaN, 4}, 4.0 / 4, 1.0 / 4, 2.0 / 4},
      {9, {kNaN}, kNaN, kNaN, kNaN},
  };
  for (const Case& c : cases) {
    const rpcover::MeasureTest t = rpcover::measure_test("m", c.data, c.values);
    const auto nan =
        std::count_if(c.values.begin(), c.values.end(), [](double v) { return std::isnan(v); });
    EXPECT_EQ(t.valid, c.values.size() - static_cast<std::size_t>(nan));
    // With no valid surrogate left there is nothing to rank against, so the p-values and the mean
    // are NaN. They need isnan, as EXPECT_DOUBLE_EQ fails on NaN.
    if (std::isnan(c.p_less)) {
      EXPECT_TRUE(std::isnan(t.p_less) && std::isnan(t.p_greater) && std::isnan(t.mean));
      continue;
    }
    EXPECT_DOUBLE_EQ(t.p_less, c.p_less) << c.data;
    EXPECT_DOUBLE_EQ(t.p_greater, c.p_greater) << c.data;
    EXPECT_DOUBLE_EQ(t.p_two_sided, c.p_two_sided) << c.data;
    // The NaN entries are left out of the ranks but stay in the stored values.
    EXPECT_EQ(t.values.size(), c.values.size());
  }
  // The squared deviations from 2.5 sum to 5 and are divided by n - 1 = 3, the sample variance.
  // The score is then (5 - 2.5) / 1.291, about 1.94.
  const rpcover::MeasureTest t = rpcover::measure_test("m", 5, {1, 2, 3, 4});
  EXPECT_DOUBLE_EQ(t.mean, 2.5);
  EXPECT_DOUBLE_EQ(t.standard_deviation, std::sqrt(5.0 / 3));
  EXPECT_DOUBLE_EQ(t.z, 2.5 / std::sqrt(5.0 / 3));
}

TEST(Significance, IsTheSameForAnyThreadCountAndReportsWhatItRan) {
  const std::vector<double> x = setchaos_logistic(300, 4.0, 0.3);
  rpcover::SignificanceOptions options = fourier_test(20, 11);
  options.surrogate.method = rpcover::SurrogateMethod::iaaft;
  options.surrogate.threads = 1;
  const rpcover::SignificanceResult one =
      rpcover::test_significance(x, det_and_cover(0.1, true), options);
  options.surrogate.threads = 5;
  const rpcover::SignificanceResult five =
      rpcover::test_significance(x, det_and_cover(0.1, true), options);
  ASSERT_EQ(one.measures.size(), 2u);
  EXPECT_EQ(one.measures[0].name, "DET");
  EXPECT_EQ(one.measures[1].name, "cover");
  // Compared without a tolerance: a surrogate or a measure that depended on the thread which made
  // it would show here, as would results stored out of order.
  for (std::size_t m = 0; m < 2; ++m) EXPECT_EQ(one.measures[m].values, five.measures[m].values);
  EXPECT_EQ(one.iterations, five.iterations);
  EXPECT_EQ(one.method, rpcover::SurrogateMethod::iaaft);
  EXPECT_EQ(one.seed, 11u);
  EXPECT_EQ(one.surrogates, 20u);
  EXPECT_EQ(one.threshold_policy, rpcover::ThresholdPolicy::fixed);
  // Every surrogate must have run at least one IAAFT iteration.
  EXPECT_GT(*std::min_element(one.iterations.begin(), one.iterations.end()), 0);
}

TEST(Significance, RefusesNoSurrogatesAndMeasuresThatChangeNames) {
  const std::vector<double> x = ar1(64, 1);
  EXPECT_THROW(rpcover::test_significance(x, det_and_cover(0.5, false), fourier_test(0, 1)),
               std::invalid_argument);
  // The first call returns the name "a" and later ones "b", so the names disagree between two
  // evaluations of the measure.
  int calls = 0;
  const rpcover::MeasureFunction changing = [&calls](std::span<const double>) {
    return std::vector<NamedValue>{{calls++ == 0 ? "a" : "b", 1}};
  };
  rpcover::SignificanceOptions options = fourier_test(3, 1);
  // The counter is a plain int captured by reference, so the measure must not be called from
  // several threads at once.
  options.surrogate.threads = 1;
  EXPECT_THROW(rpcover::test_significance(x, changing, options), std::invalid_argument);
  // A rate is resolved anew for each surrogate, while a fixed eps is the same for all.
  EXPECT_EQ(rpcover::threshold_policy({rpcover::ThresholdMode::rate, 0.1}),
            rpcover::ThresholdPolicy::per_surrogate);
  EXPECT_EQ(rpcover::threshold_policy({rpcover::ThresholdMode::fixed, 0.1}),
            rpcover::ThresholdPolicy::fixed);
}

TEST(Significance, LinearGaussianSeriesAreNotRejectedByFourierSurrogates) {
  // 200 seeded AR(1) series, N = 256, 99 surrogates each: under the null the one-sided p-value
  // of DET is uniform on {1/100, ..., 1}, so its distribution function at j / 100 is j / 100.
  // The largest gap D must stay below the Kolmogorov-Smirnov bound 1.63 / sqrt(200) = 0.115 of
  // the level 0.01 (conservative for the discrete p-values).
  constexpr std::size_t kSeries = 200;
  std::vector<double> p;
  for (std::size_t s = 0; s < kSeries; ++s) {
    // Both seeds move with s, giving each repetition its own series and its own surrogate draws.
    const rpcover::SignificanceResult r = rpcover::test_significance(
        ar1(256, 1000 + s), det_and_cover(0.6, false), fourier_test(99, 77 + s));
    p.push_back(r.measures[0].p_greater);
  }
  std::sort(p.begin(), p.end());
  double d = 0;
  for (int j = 1; j <= 100; ++j) {
    const double level = j / 100.0;
    // Counts the p-values at or below the level. The small margin keeps a p-value equal to j / 100
    // on the right side when the two were rounded differently.
    const auto below = std::upper_bound(p.begin(), p.end(), level + 1e-12) - p.begin();
    d = std::max(d, std::abs(static_cast<double>(below) / kSeries - level));
  }
  EXPECT_LT(d, 1.63 / std::sqrt(double(kSeries)));
}

TEST(Significance, ChaoticMapsAreRejectedForDetAndTheCoverError) {
  struct Case {
    std::string name;
    std::vector<double> series;
    double eps;
  };
  const std::vector<Case> cases{
      {"logistic r = 4", setchaos_logistic(400, 4.0, 0.3), 0.05},
      {"henon", henon(400), 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With 99 surrogates the smallest one-sided p-value is 1 / 100, so the bound 0.01 demands that
    // the data lie strictly beyond every surrogate. The two-sided value is then 2 / 100.
    const rpcover::SignificanceResult r =
        rpcover::test_significance(c.series, det_and_cover(c.eps, true), fourier_test(99, 5));
    const rpcover::MeasureTest& det = r.measures[0];
    const rpcover::MeasureTest& cover = r.measures[1];
    // Determinism shows as more diagonal lines and as a plot its inputs cover better.
    EXPECT_LE(det.p_greater, 0.01) << det.data << " vs " << det.mean;
    // The error is tested on the lower side, because a better cover means a smaller error.
    EXPECT_LE(cover.p_less, 0.01) << cover.data << " vs " << cover.mean;
    EXPECT_LE(det.p_two_sided, 0.02);
  }
}

}  // namespace
