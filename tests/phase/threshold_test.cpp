#include "phase/threshold.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "rqa/rqa.hpp"

namespace {

using namespace rpcover;

// The distances of every cell of the plot of `a` against `b` outside the window, the
// brute-force way (a against itself: the recurrence plot).
std::vector<double> all_distances(const PhaseSpace& a, const PhaseSpace& b, Norm norm,
                                  std::size_t w) {
  std::vector<double> d;
  for (std::size_t i = 0; i < a.size; ++i) {
    for (std::size_t j = 0; j < b.size; ++j) {
      if ((i > j ? i - j : j - i) >= w) d.push_back(compared_distance(a, i, b, j, norm));
    }
  }
  return d;
}

// Returns the share of the distances `d` that eps takes under the comparison.
double counted_rate(const std::vector<double>& d, double eps, Norm norm, Comparison cmp) {
  const double t = norm == Norm::euclidean ? eps * eps : eps;
  return static_cast<double>(
             std::count_if(d.begin(), d.end(), [&](double v) { return within(v, t, cmp); })) /
         static_cast<double>(d.size());
}

// No achievable rate is nearer q than `got` (achievable: the counts at the distinct distances
// of the sorted `d`).
void expect_nearest_achievable(const std::vector<double>& d, double got, double q) {
  const double best = std::abs(got - q);
  for (std::size_t k = 0; k <= d.size(); ++k) {
    if (k < d.size() && k > 0 && d[k] == d[k - 1]) continue;
    if (k == 0 && d[0] == 0) continue;  // eps > 0 always takes the zero distances
    const double rate = static_cast<double>(k) / static_cast<double>(d.size());
    ASSERT_GE(std::abs(rate - q) + 1e-15, best) << "q " << q << " rate " << rate;
  }
}

TEST(Threshold, RateIsTheNearestAchievableComputedExactly) {
  std::mt19937 engine(88);
  for (int trial = 0; trial < 24; ++trial) {
    const std::size_t n = std::uniform_int_distribution<std::size_t>(2, 150)(engine);
    std::vector<double> x(n + 2);
    std::uniform_int_distribution<int> small(0, 5);
    std::uniform_real_distribution<double> real(0, 1);
    for (double& v : x) v = trial % 2 ? small(engine) : real(engine);
    const PhaseSpace space = embed(x, {3, 1});
    const Norm norm = static_cast<Norm>(trial % 3);
    const Comparison cmp = static_cast<Comparison>((trial / 3) % 2);
    ThresholdOptions options;
    options.theiler = static_cast<std::size_t>(trial % 4);
    options.threads = 1 + trial % 3;
    std::vector<double> d = all_distances(space, space, norm, options.theiler);
    if (d.empty()) continue;
    std::sort(d.begin(), d.end());
    for (double q : {0.01, 0.1, 0.37, 0.5, 1.0}) {
      const std::span<const double> cols[] = {x};
      const ResolvedThreshold r =
          resolve_threshold({ThresholdMode::rate, q}, cols, space, norm, cmp, options);
      ASSERT_GT(r.eps, 0);
      const double got = counted_rate(d, r.eps, norm, cmp);
      EXPECT_EQ(r.rate, got);
      expect_nearest_achievable(d, got, q);
    }
  }
}

// Drifting walks, whose blocks the later passes settle from their bounds (sizes past the
// gathering limit of one pass, so that several counting passes narrow the distance): the rate
// is the one counted the brute-force way.
TEST(Threshold, RateOfADriftingSeriesIsCountedExactly) {
  std::mt19937 engine(89);
  std::normal_distribution<double> step(0.0, 0.2);
  for (std::size_t n : {300u, 1100u}) {
    std::vector<double> x(n + 2, 0.0);
    for (std::size_t i = 1; i < x.size(); ++i) x[i] = x[i - 1] + step(engine);
    const PhaseSpace space = embed(x, {3, 1});
    for (Norm norm : {Norm::euclidean, Norm::maximum, Norm::manhattan}) {
      const Comparison cmp = n == 300 ? Comparison::less : Comparison::less_equal;
      ThresholdOptions options;
      options.theiler = 2;
      options.threads = 2;
      std::vector<double> d = all_distances(space, space, norm, options.theiler);
      std::sort(d.begin(), d.end());
      for (double q : {0.003, 0.05, 0.4}) {
        const std::span<const double> cols[] = {x};
        const ResolvedThreshold r =
            resolve_threshold({ThresholdMode::rate, q}, cols, space, norm, cmp, options);
        const double got = counted_rate(d, r.eps, norm, cmp);
        EXPECT_EQ(r.rate, got) << "n " << n << " q " << q;
        expect_nearest_achievable(d, got, q);
      }
    }
  }
}

// A cross plot has no mirror half: every cell outside the window counts once, the plot may
// be oblong, and the main diagonal is an ordinary cell (w = 0 is the usual window).
TEST(Threshold, CrossRateIsTheNearestAchievableOverEveryCell) {
  std::mt19937 engine(89);
  for (int trial = 0; trial < 18; ++trial) {
    std::uniform_int_distribution<std::size_t> length(2, 140);
    std::vector<double> x(length(engine) + 1), y(length(engine) + 1);
    std::uniform_int_distribution<int> small(0, 4);
    std::uniform_real_distribution<double> real(0, 1);
    for (std::vector<double>* series : {&x, &y}) {
      for (double& v : *series) v = trial % 2 ? small(engine) : real(engine);
    }
    const PhaseSpace a = embed(x, {2, 1}), b = embed(y, {2, 1});
    const Norm norm = static_cast<Norm>(trial % 3);
    const Comparison cmp = static_cast<Comparison>((trial / 3) % 2);
    ThresholdOptions options;
    options.theiler = static_cast<std::size_t>(trial % 3);
    options.threads = 1 + trial % 3;
    std::vector<double> d = all_distances(a, b, norm, options.theiler);
    if (d.empty()) continue;
    std::sort(d.begin(), d.end());
    const std::span<const double> cols[] = {x, y};
    for (double q : {0.02, 0.2, 0.5, 1.0}) {
      const ResolvedThreshold r =
          resolve_cross_threshold({ThresholdMode::rate, q}, cols, a, b, norm, cmp, options);
      ASSERT_GT(r.eps, 0);
      const double got = counted_rate(d, r.eps, norm, cmp);
      EXPECT_EQ(r.rate, got) << "trial " << trial;
      expect_nearest_achievable(d, got, q);
    }
  }
  const PhaseSpace one = embed(std::vector<double>{1, 2, 3});
  const PhaseSpace two = embed(std::vector<double>{1, 2, 3}, {2, 1});
  EXPECT_THROW(resolve_cross_threshold({ThresholdMode::rate, 0.1}, {}, one, two, Norm::euclidean,
                                       Comparison::less),
               std::invalid_argument);
}

// Plots of a few million cells, where the search starts below a bound sampled from the plot:
// spread distances, ties at 0 (the rank on them at q = 0.05, where the eps comes from the
// distance above 0) and ties broken in the last bits, in the recurrence and the cross plot,
// give the rate counted the brute-force way, the nearest achievable.
TEST(Threshold, LargePlotsSearchedBelowASampledBoundGiveTheBruteForceRate) {
  std::mt19937 engine(90);
  std::normal_distribution<double> step(0.0, 0.2), noise(0, 20);
  std::uniform_int_distribution<int> level(0, 5);
  const std::size_t n = 2100;
  std::vector<double> walk(n, 0.0), other(n, 0.0), levels(n), thousandths(n);
  for (std::size_t i = 1; i < n; ++i) {
    walk[i] = walk[i - 1] + step(engine);
    other[i] = other[i - 1] + step(engine);
  }
  for (std::size_t i = 0; i < n; ++i) {
    levels[i] = level(engine);
    thousandths[i] =
        std::round(900 * std::sin(0.05 * static_cast<double>(i)) + noise(engine)) / 1000;
  }
  int trial = 0;
  for (const std::vector<double>* x : {&walk, &levels, &thousandths, &other}) {
    const bool cross = x == &other;
    const PhaseSpace a = embed(cross ? walk : *x), b = embed(*x);
    for (Norm norm : {Norm::euclidean, Norm::maximum}) {
      const Comparison cmp = static_cast<Comparison>(trial++ % 2);
      ThresholdOptions options;
      options.theiler = cross ? 0 : 1;
      options.threads = 3;
      std::vector<double> d = all_distances(a, b, norm, options.theiler);
      std::sort(d.begin(), d.end());
      const std::span<const double> cols[] = {a.coordinates, b.coordinates};
      for (double q : {0.001, 0.05, 0.3}) {
        const ResolvedThreshold r =
            cross
                ? resolve_cross_threshold({ThresholdMode::rate, q}, cols, a, b, norm, cmp, options)
                : resolve_threshold({ThresholdMode::rate, q}, cols, a, norm, cmp, options);
        ASSERT_GT(r.eps, 0);
        const double got = counted_rate(d, r.eps, norm, cmp);
        EXPECT_EQ(r.rate, got) << "trial " << trial << " q " << q;
        expect_nearest_achievable(d, got, q);
        const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(d.size())));
        if (norm == Norm::maximum && d[rank - 1] == 0) {
          // The eps next to the smallest distance above 0, on the side that leaves it out.
          const double next = *std::upper_bound(d.begin(), d.end(), 0.0);
          EXPECT_EQ(r.eps, cmp == Comparison::less ? next : std::nextafter(next, 0.0));
        }
      }
    }
  }
}

TEST(Threshold, DistanceFractionsMatchTheBruteForceScale) {
  std::mt19937 engine(31);
  for (const std::size_t n : {2u, 63u, 64u, 65u, 129u}) {
    for (int trial = 0; trial < 6; ++trial) {
      std::vector<double> x(n + 2);
      std::uniform_int_distribution<int> small(0, 3);
      std::uniform_real_distribution<double> real(-1, 1);
      for (double& v : x) v = trial % 2 ? small(engine) : real(engine);
      const PhaseSpace space = embed(x, {3, 1});
      const Norm norm = static_cast<Norm>(trial % 3);
      ThresholdOptions options;
      options.theiler = std::min<std::size_t>(static_cast<std::size_t>(trial), n - 1);
      double largest = 0, sum = 0;
      const std::vector<double> d = all_distances(space, space, norm, options.theiler);
      for (double c : d) {
        const double v = norm == Norm::euclidean ? std::sqrt(c) : c;
        largest = std::max(largest, v);
        sum += v;
      }
      if (largest == 0) continue;  // a constant stretch: no scale (see BadValues)
      SCOPED_TRACE(testing::Message() << "n=" << n << " trial=" << trial);
      const std::span<const double> cols[] = {x};
      const ResolvedThreshold by_max = resolve_threshold({ThresholdMode::max_fraction, 0.25}, cols,
                                                         space, norm, Comparison::less, options);
      EXPECT_EQ(by_max.eps, 0.25 * largest);
      EXPECT_TRUE(std::isnan(by_max.rate));
      const double mean = sum / static_cast<double>(d.size());
      double eps_mean = 0;
      for (int threads : {1, 3}) {
        options.threads = threads;
        const double e = resolve_threshold({ThresholdMode::mean_fraction, 0.5}, cols, space, norm,
                                           Comparison::less, options)
                             .eps;
        EXPECT_NEAR(e, 0.5 * mean, 1e-13 * mean);
        if (threads > 1) {
          EXPECT_EQ(e, eps_mean);  // the same bits for any thread count
        }
        eps_mean = e;
      }
    }
  }
}

// The rate search's passes report as one run: one total throughout, done never going back,
// whether the data are ties (few passes) or spread (more), and a cancel still stops it.
TEST(Threshold, RateSearchReportsItsPassesAsOneRun) {
  std::mt19937 engine(3);
  std::uniform_real_distribution<double> real(0, 1);
  std::vector<double> spread(3000), ties(3000);
  for (std::size_t i = 0; i < spread.size(); ++i) {
    spread[i] = real(engine);
    ties[i] = static_cast<double>(i % 4);
  }
  for (const std::vector<double>* x : {&spread, &ties}) {
    const PhaseSpace space = embed(*x);
    ThresholdOptions options;
    options.threads = 3;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    options.progress = [&](std::uint64_t done, std::uint64_t total) {
      reports.emplace_back(done, total);
      return true;
    };
    const std::span<const double> cols[] = {*x};
    resolve_threshold({ThresholdMode::rate, 0.05}, cols, space, Norm::euclidean, Comparison::less,
                      options);
    ASSERT_GT(reports.size(), 1u);
    const std::uint64_t strips = (space.size + 63) / 64;
    // Spread distances take two passes at least (the first count and a narrower one); the ties
    // end in one, their rate known from it.
    if (x == &spread) {
      EXPECT_GT(reports.back().first, strips);
    }
    for (std::size_t k = 0; k < reports.size(); ++k) {
      EXPECT_EQ(reports[k].second, reports.front().second);
      EXPECT_LE(reports[k].first, reports[k].second);
      if (k > 0) {
        EXPECT_GT(reports[k].first, reports[k - 1].first) << k;
      }
    }
    options.progress = [](std::uint64_t done, std::uint64_t) { return done < 3; };
    EXPECT_THROW(resolve_threshold({ThresholdMode::rate, 0.05}, cols, space, Norm::euclidean,
                                   Comparison::less, options),
                 Cancelled);
  }
}

TEST(Threshold, FixedAndStandardDeviationModes) {
  const std::vector<double> x = {1, 2, 3, 4};
  const std::vector<double> y = {5, 6, 7, 8};
  const std::span<const double> cols[] = {x, y};
  const PhaseSpace space = embed(std::span<const std::span<const double>>(cols));
  EXPECT_EQ(
      resolve_threshold({ThresholdMode::fixed, 0.3}, cols, space, Norm::euclidean, Comparison::less)
          .eps,
      0.3);
  // Pooled samples 1..8: population sigma sqrt(5.25).
  const ResolvedThreshold r = resolve_threshold({ThresholdMode::std_factor, 2.0}, cols, space,
                                                Norm::euclidean, Comparison::less);
  EXPECT_DOUBLE_EQ(r.eps, 2.0 * std::sqrt(5.25));
  EXPECT_TRUE(std::isnan(r.rate));
}

// A deviation that is representable is found though the plain sums of squares overflow
// (samples near the largest double) or underflow (samples near the smallest).
TEST(Threshold, StandardDeviationAtTheEndsOfTheDoubles) {
  struct Case {
    std::vector<double> x;
    double factor, eps;
  };
  const std::vector<Case> cases = {
      {{1e308, -1e308}, 0.5, 0.5e308},
      {{0, 4e-170, 0, 4e-170}, 1, 2e-170},
      {{0, 1e-310}, 2, 1e-310},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x[1]);
    const std::span<const double> cols[] = {c.x};
    const ResolvedThreshold r = resolve_threshold({ThresholdMode::std_factor, c.factor}, cols,
                                                  embed(c.x), Norm::euclidean, Comparison::less);
    EXPECT_DOUBLE_EQ(r.eps, c.eps);
  }
}

TEST(Threshold, BadValuesNameTheParameter) {
  const std::vector<double> x = {1, 1, 1};
  const std::span<const double> cols[] = {x};
  const PhaseSpace space = embed(x);
  const auto message = [&](ThresholdMode mode, double v) {
    try {
      resolve_threshold({mode, v}, cols, space, Norm::maximum, Comparison::less);
    } catch (const std::invalid_argument& e) {
      return std::string(e.what());
    }
    return std::string("no exception");
  };
  EXPECT_NE(message(ThresholdMode::fixed, 0).find("eps"), std::string::npos);
  EXPECT_NE(message(ThresholdMode::fixed, NAN).find("eps"), std::string::npos);
  EXPECT_NE(message(ThresholdMode::std_factor, -1).find("factor"), std::string::npos);
  EXPECT_NE(message(ThresholdMode::std_factor, 1).find("standard deviation"), std::string::npos);
  EXPECT_NE(message(ThresholdMode::rate, 0).find("rate"), std::string::npos);
  EXPECT_NE(message(ThresholdMode::rate, 1.5).find("rate"), std::string::npos);
  EXPECT_NE(message(ThresholdMode::rate, NAN).find("rate"), std::string::npos);
  for (ThresholdMode mode : {ThresholdMode::max_fraction, ThresholdMode::mean_fraction}) {
    EXPECT_NE(message(mode, 0).find("fraction"), std::string::npos);
    EXPECT_NE(message(mode, INFINITY).find("fraction"), std::string::npos);
    // A constant series: every distance 0.
    EXPECT_NE(message(mode, 0.5).find("not above 0"), std::string::npos);
  }
}

}  // namespace

namespace {

// Returns the share of cells outside the window that the rule makes recurrent, the plain way.
double plain_rate(const PhaseSpace& s, const RecurrenceRule& rule, std::size_t w) {
  std::size_t cells = 0, hits = 0;
  for (std::size_t i = 0; i < s.size; ++i) {
    for (std::size_t j = 0; j < s.size; ++j) {
      if ((i > j ? i - j : j - i) < w) continue;
      ++cells;
      hits += is_recurrent(s, i, s, j, rule) ? 1u : 0u;
    }
  }
  return static_cast<double>(hits) / static_cast<double>(cells);
}

TEST(Threshold, TiesAtDistanceZeroGiveARepresentableEpsAndTheSamePlotInEveryNorm) {
  std::mt19937 engine(21);
  std::uniform_int_distribution<int> level(0, 5);
  std::vector<double> levels(1000);
  for (double& v : levels) v = level(engine);
  struct Case {
    std::vector<double> x;
    double q;
  };
  const std::vector<Case> cases = {{{0, 0, 0, 1, 0, 0, 0}, 0.05},
                                   {std::vector<double>(40, 3.5), 0.2},
                                   {levels, 0.05},
                                   {levels, 0.5}};
  for (const Case& c : cases) {
    const std::span<const double> cols[] = {c.x};
    const PhaseSpace space = embed(c.x);
    for (const Comparison cmp : {Comparison::less, Comparison::less_equal}) {
      std::vector<double> rates;
      for (const Norm norm : {Norm::euclidean, Norm::maximum, Norm::manhattan}) {
        const ResolvedThreshold r =
            resolve_threshold({ThresholdMode::rate, c.q}, cols, space, norm, cmp, {1, 2, {}});
        const RecurrenceRule rule{norm, cmp, r.eps};
        SCOPED_TRACE(testing::Message() << "n " << c.x.size() << " q " << c.q << " norm "
                                        << norm_name(norm) << " " << comparison_name(cmp));
        EXPECT_GE(compared_threshold(rule), std::numeric_limits<double>::min());
        EXPECT_GT(r.rate, 0);
        EXPECT_EQ(r.rate, plain_rate(space, rule, 1));
        rates.push_back(r.rate);
      }
      EXPECT_EQ(rates[0], rates[1]);
      EXPECT_EQ(rates[0], rates[2]);
    }
  }
}

TEST(Threshold, EveryEpsAboveZeroTakesTheZeroDistance) {
  const std::vector<double> x = {2, 2, 7};
  const PhaseSpace space = embed(x, {2, 1});
  for (const double eps : {1e-300, 1.57e-162, 1e-155, std::numeric_limits<double>::denorm_min()}) {
    for (const Norm norm : {Norm::euclidean, Norm::maximum, Norm::manhattan}) {
      for (const Comparison cmp : {Comparison::less, Comparison::less_equal}) {
        EXPECT_TRUE(is_recurrent(space, 0, space, 0, {norm, cmp, eps}))
            << eps << " " << norm_name(norm) << " " << comparison_name(cmp);
        EXPECT_FALSE(is_recurrent(space, 0, space, 1, {norm, cmp, eps}));
        // The tile kernels of the measures: the pairs of equal samples of {2, 2, 7}.
        RqaOptions options;
        options.theiler = 0;
        EXPECT_EQ(rqa(embed(x), {norm, cmp, eps}, options).RR, 5.0 / 9.0);
      }
    }
  }
}

}  // namespace
