/*
 * Checks resolve_threshold_excluding, which picks a threshold from the cells left after the
 * Theiler window and the flagged vectors are taken out. The first test lists those cells'
 * distances with kept_distances and recounts rates, the largest distance and the mean from that
 * list, over random series, norms, windows and thread counts. The second pins the exact error
 * texts, which must tell the window's fault from that of the flags.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "phase/phase_space.hpp"
#include "phase/threshold.hpp"

namespace {

using namespace rpcover;

// The distances of the recurrence plot's cells outside the window whose vectors are both kept,
// the brute-force way, sorted.
std::vector<double> kept_distances(const PhaseSpace& s, const std::vector<std::uint8_t>& excluded,
                                   Norm norm, std::size_t w) {
  std::vector<double> d;
  for (std::size_t i = 0; i < s.size; ++i) {
    for (std::size_t j = 0; j < s.size; ++j) {
      // The larger index comes first in the subtraction because unsigned values would wrap below
      // zero. A window of 0 keeps the diagonal, 1 drops only the diagonal, and 2 also drops its
      // two neighbours. Each pair counts twice, as (i, j) and (j, i).
      if ((i > j ? i - j : j - i) < w || excluded[i] || excluded[j]) continue;
      d.push_back(compared_distance(s, i, s, j, norm));
    }
  }
  std::sort(d.begin(), d.end());
  return d;
}

std::vector<std::uint8_t> random_flags(std::size_t n, double share, std::mt19937& engine) {
  std::vector<std::uint8_t> flags(n);
  std::bernoulli_distribution excluded(share);
  for (auto& f : flags) f = excluded(engine) ? 1 : 0;
  return flags;
}

// Noise and small integers (ties), short and past a tile, and a drifting walk long enough for
// the search to narrow with the blocks' bounds: the rate is the nearest achievable among the
// kept cells, counted exactly; the distance scales are those of the kept cells.
TEST(ExcludedThreshold, RateAndScalesAreThoseOfTheKeptCells) {
  std::mt19937 engine(404);
  for (int trial = 0; trial < 12; ++trial) {
    const std::size_t n =
        trial < 10 ? std::uniform_int_distribution<std::size_t>(3, 200)(engine) : 700;
    std::vector<double> x(n + 1);
    std::uniform_int_distribution<int> small(0, 4);
    std::normal_distribution<double> step(0, 1);
    double walk = 0;
    // The last two trials are walks, the other odd trials integers from 0 to 4, and the other even
    // ones noise.
    for (double& v : x)
      v = trial >= 10 ? (walk += step(engine)) : trial % 2 ? small(engine) : step(engine);
    const PhaseSpace space = embed(x, {2, 1});
    const std::vector<std::uint8_t> flags = random_flags(space.size, trial % 3 ? 0.1 : 0.4, engine);
    const Norm norm = static_cast<Norm>(trial % 3);
    // Dividing by 3 first makes the comparison change once per round of norms, so trials 0 to 5
    // meet all six combinations.
    const Comparison cmp = static_cast<Comparison>((trial / 3) % 2);
    ThresholdOptions options;
    options.theiler = static_cast<std::size_t>(trial % 4);
    options.threads = 1 + trial % 3;
    const std::vector<double> d = kept_distances(space, flags, norm, options.theiler);
    // Without kept cells, or with all of them at distance zero, there is no scale to take a
    // fraction of, so the trial is skipped.
    if (d.empty() || d.back() == 0) continue;
    SCOPED_TRACE(testing::Message() << "trial " << trial << " n " << n);
    for (double q : {0.02, 0.3, 1.0}) {
      const ResolvedThreshold r = resolve_threshold_excluding({ThresholdMode::rate, q}, {}, space,
                                                              flags, norm, cmp, options);
      // The list holds squared distances for the euclidean norm while eps is a plain distance, so
      // eps is squared to match.
      const double t = norm == Norm::euclidean ? r.eps * r.eps : r.eps;
      const auto taken =
          std::count_if(d.begin(), d.end(), [&](double v) { return within(v, t, cmp); });
      const double got = static_cast<double>(taken) / static_cast<double>(d.size());
      EXPECT_EQ(r.rate, got);
      for (std::size_t k = 1; k <= d.size(); ++k) {
        // A threshold cannot split equal distances, so only the end of each run of ties is an
        // achievable count. For distances 0, 1, 1, 4 the rates are 0.25, 0.75 and 1, and k = 2 is
        // skipped; q = 0.3 must then give 0.25. The 1e-15 absorbs rounding when two rates lie
        // equally near.
        if (k < d.size() && d[k] == d[k - 1]) continue;
        const double rate = static_cast<double>(k) / static_cast<double>(d.size());
        ASSERT_GE(std::abs(rate - q) + 1e-15, std::abs(got - q)) << "q " << q;
      }
    }
    double largest = 0, sum = 0;
    for (double c : d) {
      const double v = norm == Norm::euclidean ? std::sqrt(c) : c;
      largest = std::max(largest, v);
      sum += v;
    }
    EXPECT_EQ(resolve_threshold_excluding({ThresholdMode::max_fraction, 0.5}, {}, space, flags,
                                          norm, cmp, options)
                  .eps,
              0.5 * largest);
    const double mean = sum / static_cast<double>(d.size());
    // The mean gets a relative tolerance because adding the same distances in another order can
    // round differently; the largest distance has no such sum and is compared exactly.
    EXPECT_NEAR(resolve_threshold_excluding({ThresholdMode::mean_fraction, 1}, {}, space, flags,
                                            norm, cmp, options)
                    .eps,
                mean, 1e-12 * mean);
  }
}

// No kept pair says whether the missing samples took them all or the window holds the plot.
TEST(ExcludedThreshold, NoKeptCellAndFlagsOfAnotherLengthAreRefused) {
  const PhaseSpace space = embed(std::vector<double>{1, 2, 3, 4});
  // Only invalid_argument is turned into text; another exception type would escape and fail the
  // test.
  const auto message = [&](ThresholdMode mode, const std::vector<std::uint8_t>& flags,
                           std::size_t theiler) {
    try {
      ThresholdOptions options;
      options.theiler = theiler;
      resolve_threshold_excluding({mode, 0.1}, {}, space, flags, Norm::euclidean, Comparison::less,
                                  options);
    } catch (const std::invalid_argument& e) {
      return std::string(e.what());
    }
    return std::string("no throw");
  };
  const std::string missing =
      "every pair outside the Theiler window holds a vector left out for missing samples: no "
      "pair is left for the ";
  struct Case {
    ThresholdMode mode;
    std::vector<std::uint8_t> flags;
    std::size_t theiler;
    std::string expected;
  };
  // With flags 1, 1, 1, 0 one vector is kept and its only cell is on the diagonal, which window 1
  // drops. Flags 0, 0, 1, 1 keep vectors 0 and 1, one step apart: window 2 removes that pair,
  // window 1 leaves it. Window 4 covers all four vectors by itself, so the message names the
  // window although a flag is set. A fixed threshold needs no distances and passes with every
  // vector excluded.
  for (const Case& c : {
           Case{ThresholdMode::rate, {1, 1, 1, 0}, 1, missing + "rate"},
           Case{ThresholdMode::max_fraction, {0, 1, 1, 1}, 1, missing + "fraction"},
           Case{ThresholdMode::mean_fraction, {0, 0, 1, 1}, 2, missing + "fraction"},
           Case{ThresholdMode::rate, {0, 0, 1, 1}, 1, "no throw"},
           Case{
               ThresholdMode::rate, {0, 1, 0, 0}, 4, "rate needs cells outside the Theiler window"},
           Case{ThresholdMode::fixed, {1, 1, 1, 1}, 1, "no throw"},
           Case{
               ThresholdMode::rate, {0, 0}, 1, "excluded must hold one flag per vector (4), not 2"},
       }) {
    EXPECT_EQ(message(c.mode, c.flags, c.theiler), c.expected)
        << static_cast<int>(c.mode) << " w=" << c.theiler;
  }
}

}  // namespace
