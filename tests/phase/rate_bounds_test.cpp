/*
 * Checks that the rate search reaches the same eps and rate whatever range of distances it is told
 * to start from. For each plot, norm and rate, the distances are sorted by brute force, the key at
 * the wanted rank is found, and ranges are built around or away from it. The search from the
 * default range is the reference, once its own rate has been confirmed by counting, and the public
 * functions must agree with it too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "phase/detail/rate_search.hpp"
#include "phase/threshold.hpp"
#include "tests/support/plot_distances.hpp"

namespace {

using namespace rpcover;
using detail::KeyRange;

using test_support::counted_rate;

// The bit pattern of a compared distance, and k - a held at 0.
std::uint64_t key(double d) { return std::bit_cast<std::uint64_t>(d); }
// Without the clamp, stepping down from key 0, the distance 0, would wrap to the largest keys.
std::uint64_t minus(std::uint64_t k, std::uint64_t a) { return k >= a ? k - a : 0; }

struct Plot {
  std::string name;
  PhaseSpace a;
  std::optional<PhaseSpace> b;
};

// Bounds that miss the rank (wholly below it, wholly above it, on both sides of it, empty) or
// hold it: the search gives the eps of the search over every distance and the rate counted the
// brute-force way, on spread, tied and all-equal recurrence plots and on cross plots.
TEST(RateSearchBounds, BoundsMissingTheRankGiveTheExactEpsAndRate) {
  std::mt19937 engine(4242);
  std::uniform_real_distribution<double> real(-1, 1);
  std::uniform_int_distribution<int> level(0, 5);
  const auto series = [&](std::size_t n, bool tied) {
    std::vector<double> x(n);
    for (double& v : x) v = tied ? level(engine) : real(engine);
    return x;
  };
  std::vector<Plot> plots;
  plots.push_back({"spread", embed(series(230, false), {3, 1}), std::nullopt});
  plots.push_back({"tied", embed(series(230, true), {2, 1}), std::nullopt});
  plots.push_back({"equal", embed(std::vector<double>(90, 1.5), {2, 1}), std::nullopt});
  plots.push_back(
      {"cross spread", embed(series(170, false), {2, 1}), embed(series(120, false), {2, 1})});
  plots.push_back(
      {"cross tied", embed(series(150, true), {3, 1}), embed(series(190, true), {3, 1})});
  int trial = 0;
  for (const Plot& plot : plots) {
    const PhaseSpace* b = plot.b ? &*plot.b : nullptr;
    for (Norm norm : {Norm::euclidean, Norm::maximum, Norm::manhattan}) {
      const Comparison cmp = static_cast<Comparison>(trial++ % 2);
      ThresholdOptions options;
      // A window of 1 drops the zero distances of the main diagonal; in a cross plot the diagonal
      // is an ordinary cell and stays.
      options.theiler = b ? 0 : 1;
      options.threads = 1 + trial % 3;
      std::vector<double> d =
          test_support::all_distances(plot.a, b ? *b : plot.a, norm, options.theiler);
      std::sort(d.begin(), d.end());
      for (double q : {0.004, 0.05, 0.3, 1.0}) {
        // The rank counts from 1, hence the lower limit here and the rank - 1 below. The cross
        // spread plot has 169 * 119 = 20111 cells, so q = 0.004 gives 80.444 and rank 81.
        const auto rank = std::max<std::size_t>(
            1, static_cast<std::size_t>(std::ceil(q * static_cast<double>(d.size()))));
        // For doubles that are not negative, bit patterns sort as the values do, so k + 1 is the
        // key of the next double up.
        const std::uint64_t k = key(d[rank - 1]);
        const std::uint64_t all = std::numeric_limits<std::uint64_t>::max();
        const std::uint64_t last = key(d.back());
        const ResolvedThreshold want =
            detail::resolve_rate_from(q, plot.a, b, norm, cmp, options, KeyRange{});
        ASSERT_EQ(want.rate, counted_rate(d, want.eps, norm, cmp)) << plot.name << " q " << q;
        // Some ranges are reversed on purpose to be empty. When the rank falls on distance 0, k is
        // 0 and the clamp turns the range below it into 0 to 0, which holds the rank. The max
        // keeps the range up to the last distance from reversing when k is already the largest
        // key, as at q = 1.
        const struct {
          const char* name;
          KeyRange start;
        } cases[] = {
            {"around", {key(d[rank / 2]), key(d[std::min(d.size() - 1, 2 * rank)])}},
            {"below from 0", {0, minus(k, 1)}},
            {"below", {key(d[rank / 4]), minus(k, 1)}},
            {"above", {k + 1, all}},
            {"above to the last", {k + 1, std::max(k + 1, last)}},
            {"both sides", {k + 1, minus(k, 1)}},
            {"empty below", {minus(k, 1), minus(k, 2)}},
            {"empty above", {k + 2, k + 1}},
        };
        for (const auto& c : cases) {
          const ResolvedThreshold got =
              detail::resolve_rate_from(q, plot.a, b, norm, cmp, options, c.start);
          EXPECT_EQ(key(got.eps), key(want.eps)) << plot.name << " " << c.name << " q " << q;
          EXPECT_EQ(got.rate, counted_rate(d, got.eps, norm, cmp))
              << plot.name << " " << c.name << " q " << q;
        }
        // On plots this small the public search samples no bounds: the same search.
        const std::span<const double> cols[] = {plot.a.coordinates};
        const ResolvedThreshold pub =
            b ? resolve_cross_threshold({ThresholdMode::rate, q}, cols, plot.a, *b, norm, cmp,
                                        options)
              : resolve_threshold({ThresholdMode::rate, q}, cols, plot.a, norm, cmp, options);
        EXPECT_EQ(key(pub.eps), key(want.eps)) << plot.name << " q " << q;
        EXPECT_EQ(pub.rate, want.rate) << plot.name << " q " << q;
      }
    }
  }
}

}  // namespace
