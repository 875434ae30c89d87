#include "rqa/detail/plot_sweep.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <random>
#include <string>

#include "rqa/detail/plot_tiles.hpp"
#include "tests/rqa/dense_reference.hpp"
#include "tests/rqa/measures_check.hpp"
#include "tests/support/refused_threads.hpp"

namespace {

using namespace rpcover;
using namespace rpcover::detail;

RqaMeasures measures_of(const PlotShape& shape, const TileSource& tiles, int threads,
                        std::size_t budget) {
  const auto counts = sweep(shape, tiles, 0, strip_count(shape), threads, {}, budget);
  return measures_from_counts(finish(counts[0], shape), shape.rows, window_cells(shape), 2, 2);
}

// The threads sweep one wavefront (no room for a second state), separate ranges, or a mix;
// every way gives the dense reference. At n = 1100 the plot has several bands of strips and
// blocks of tiles, a short last band, and ranges that cut a band.
TEST(PlotSweep, WavefrontAndRangesGiveTheSameCounts) {
  std::mt19937 engine(606);
  for (std::size_t n : {65u, 200u, 400u, 1100u}) {
    for (int kind : {0, 1}) {
      const PhaseSpace a = embed(check::series(n + 2, kind, engine), {3, 1});
      const PhaseSpace b = embed(check::series(n + 40, kind, engine), {3, 1});
      const RecurrenceRule rule = check::rule(kind, engine);
      for (std::size_t w : {0u, 1u, 4u}) {
        const PlotShape square{a.size, a.size, true, w};
        const PlotShape cross{a.size, b.size, false, w};
        const RuleTiles recurrence(a, a, rule), crossed(a, b, rule);
        const RqaMeasures want_square = dense::measures(dense::plot(a, a, rule), w, 2, 2);
        const RqaMeasures want_cross = dense::measures(dense::plot(a, b, rule), w, 2, 2);
        for (int threads : {2, 3, 7}) {
          for (std::size_t budget :
               {std::size_t{0}, kSweepStateBudget, 2 * sweep_state_bytes(square, 1) + 1}) {
            const std::string context = "n=" + std::to_string(n) + " w=" + std::to_string(w) +
                                        " threads=" + std::to_string(threads) +
                                        " budget=" + std::to_string(budget);
            check::same(measures_of(square, recurrence, threads, budget), want_square, context);
            check::same(measures_of(cross, crossed, threads, budget), want_cross,
                        context + " cross");
          }
        }
      }
    }
  }
}

// A drifting walk with many more bands than threads, so that the threads take the blocks of
// several bands in turn, more bands are pending than may be in progress at once, and empty
// and recurrent blocks alternate along every column and diagonal.
TEST(PlotSweep, ManyBandsOnFewThreadsGiveTheDenseReference) {
  std::mt19937 engine(607);
  std::normal_distribution<double> step(0.0, 0.3);
  const std::size_t n = dense::kSanitized ? 2600 : 5000;
  std::vector<double> x(n + 1, 0.0);
  for (std::size_t i = 1; i < x.size(); ++i) x[i] = x[i - 1] + step(engine);
  const PhaseSpace a = embed(x, {2, 1});
  const PhaseSpace b = embed(std::vector<double>(x.begin(), x.begin() + n / 2), {2, 1});
  const RecurrenceRule rule{Norm::maximum, Comparison::less_equal, 0.6};
  const RuleTiles recurrence(a, a, rule), crossed(a, b, rule);
  for (std::size_t w : {0u, 3u}) {
    const PlotShape square{a.size, a.size, true, w};
    const PlotShape cross{a.size, b.size, false, w};
    const RqaMeasures want_square = dense::measures(dense::plot(a, a, rule), w, 2, 2);
    const RqaMeasures want_cross = dense::measures(dense::plot(a, b, rule), w, 2, 2);
    for (int threads : {2, 5}) {
      const std::string context = "w=" + std::to_string(w) + " threads=" + std::to_string(threads);
      check::same(measures_of(square, recurrence, threads, 0), want_square, context);
      check::same(measures_of(cross, crossed, threads, 0), want_cross, context + " cross");
    }
  }
}

// Ranges of very unequal cost: the early rows lie on a slow walk (long lines everywhere), the
// late ones far apart (no recurrence but on the window), so the threads of the cheap ranges
// finish first and join the others. The counts, the progress reports and a cancellation
// half-way must not depend on which thread swept which band.
TEST(PlotSweep, ThreadsOfCheapRangesJoinTheDearOnes) {
  std::mt19937 engine(608);
  std::normal_distribution<double> step(0.0, 0.05);
  const std::size_t n = dense::kSanitized ? 2400 : 4000;
  std::vector<double> x(n + 1, 0.0);
  for (std::size_t i = 1; i < x.size(); ++i) {
    x[i] = i < n / 2 ? x[i - 1] + step(engine) : 1e3 * static_cast<double>(i);
  }
  const PhaseSpace a = embed(x, {2, 1});
  const RecurrenceRule rule{Norm::euclidean, Comparison::less, 0.5};
  const RuleTiles recurrence(a, a, rule);
  const PlotShape square{a.size, a.size, true, 2};
  const RqaMeasures want = dense::measures(dense::plot(a, a, rule), 2, 2, 2);
  const std::size_t budget = 6 * sweep_state_bytes(square, 1);
  for (int threads : {3, 4, 9}) {
    const std::string context = "threads=" + std::to_string(threads);
    std::mutex calls;
    std::uint64_t last = 0, reports = 0;
    const ProgressCallback count = [&](std::uint64_t done, std::uint64_t total) {
      const std::lock_guard<std::mutex> lock(calls);
      EXPECT_GT(done, last) << context;
      EXPECT_EQ(total, strip_count(square)) << context;
      last = done;
      ++reports;
      return true;
    };
    const auto counts = sweep(square, recurrence, 0, strip_count(square), threads, count, budget);
    check::same(
        measures_from_counts(finish(counts[0], square), square.rows, window_cells(square), 2, 2),
        want, context);
    EXPECT_EQ(last, strip_count(square)) << context;

    std::uint64_t seen = 0;
    const ProgressCallback cancel = [&](std::uint64_t, std::uint64_t) {
      const std::lock_guard<std::mutex> lock(calls);
      return ++seen < reports / 2;
    };
    EXPECT_THROW(sweep(square, recurrence, 0, strip_count(square), threads, cancel, budget),
                 Cancelled)
        << context;
  }
}

// Threads the system refuses leave their ranges unbuilt: the threads that did start build and
// sweep them after their own, and the ranges still join in order.
TEST(PlotSweep, RangesOfRefusedThreadsAreSweptByTheOthers) {
  std::mt19937 engine(609);
  std::normal_distribution<double> step(0.0, 0.2);
  std::vector<double> x(1601, 0.0);
  for (std::size_t i = 1; i < x.size(); ++i) x[i] = x[i - 1] + step(engine);
  const PhaseSpace a = embed(x, {2, 1});
  const RecurrenceRule rule{Norm::maximum, Comparison::less, 0.5};
  const RuleTiles recurrence(a, a, rule);
  const PlotShape square{a.size, a.size, true, 1};
  const RqaMeasures want = dense::measures(dense::plot(a, a, rule), 1, 2, 2);
  const test_support::LimitedThreads limited;
  for (int started : {0, 1, 3}) {
    test_support::threads_allowed = started;
    check::same(measures_of(square, recurrence, 6, 5 * sweep_state_bytes(square, 1)), want,
                std::to_string(started) + " threads started");
  }
}

// Several thresholds in one sweep: each threshold's counts are its own plot's, whatever the
// thresholds' order, repeats, ranges and threads. A drifting walk on a grid of 0.25 puts pairs
// at exactly a threshold; the thresholds include one that holds only the pairs of equal vectors
// (most tiles empty), one above every distance (a full plot) and repeats out of order, so that
// a tile's words are equal between neighbouring thresholds, empty at the smaller ones and full
// at the larger ones.
TEST(PlotSweep, SeveralThresholdsGiveEachTheDenseReference) {
  std::mt19937 engine(609);
  std::uniform_int_distribution<int> step(-1, 1);
  for (std::size_t n : {70u, 700u}) {
    std::vector<double> x(n + 1, 0.0);
    for (std::size_t i = 1; i < x.size(); ++i) x[i] = x[i - 1] + 0.25 * step(engine);
    const PhaseSpace a = embed(x, {2, 1});
    for (Norm norm : {Norm::euclidean, Norm::maximum}) {
      for (Comparison c : {Comparison::less, Comparison::less_equal}) {
        const std::vector<double> eps = {0.5, 1e-9, 0.25, 1e6, 0.5, 2.0, 0.25};
        std::vector<double> compared;
        std::vector<RecurrenceRule> rules;
        for (double e : eps) {
          rules.push_back({norm, c, e});
          compared.push_back(compared_threshold(rules.back()));
        }
        const ThresholdTiles tiles(a, norm, c, compared);
        for (std::size_t w : {0u, 1u, 5u}) {
          const PlotShape square{a.size, a.size, true, w};
          std::vector<RqaMeasures> want;
          for (const RecurrenceRule& r : rules) {
            want.push_back(dense::measures(dense::plot(a, a, r), w, 2, 2));
          }
          for (int threads : {1, 3}) {
            for (std::size_t budget : {std::size_t{0}, kSweepStateBudget}) {
              const auto counts = sweep(square, tiles, 0, strip_count(square), threads, {}, budget);
              ASSERT_EQ(counts.size(), eps.size());
              for (std::size_t k = 0; k < eps.size(); ++k) {
                const std::string context = "n=" + std::to_string(n) + " w=" + std::to_string(w) +
                                            " threads=" + std::to_string(threads) +
                                            " budget=" + std::to_string(budget) +
                                            " eps=" + std::to_string(eps[k]);
                check::same(measures_from_counts(finish(counts[k], square), square.rows,
                                                 window_cells(square), 2, 2),
                            want[k], context);
              }
            }
          }
        }
      }
    }
  }
}

}  // namespace
