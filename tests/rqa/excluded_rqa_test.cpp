/*
 * Checks recurrence quantification with excluded vectors, on whole plots and on sliding windows,
 * against a dense plot that drops the flagged vectors' cells. The random cases start from a series
 * with NaN gaps: embed_gapped() turns it into a filled phase space plus one flag per vector, while
 * flags_of() derives the flags a second way from the raw series. The library's measures and the
 * dense ones then meet in check::same(). Each engine has a fixed seed and is drawn from in
 * sequence, so adding or moving a draw changes the later cases of that test.
 */
#include "rqa/excluded_rqa.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "phase/detail/excluded_cells.hpp"
#include "phase/missing_samples.hpp"
#include "rqa/quantify.hpp"
#include "rqa/windowed.hpp"
#include "tests/rqa/dense_reference.hpp"
#include "tests/rqa/measures_check.hpp"

namespace {

using rpcover::EmbeddingOptions;
using rpcover::PhaseSpace;
using rpcover::RecurrenceRule;
using rpcover::RqaMeasures;
using rpcover::RqaOptions;

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// A series with each sample missing with probability `share`.
std::vector<double> gapped_series(std::size_t n, int kind, double share, std::mt19937& engine) {
  // The whole series is drawn before the first gap, so for a given engine state `share` decides
  // only which samples turn into NaN, not the values of those that stay.
  std::vector<double> x = check::series(n, kind, engine);
  std::bernoulli_distribution missing(share);
  for (double& v : x) {
    if (missing(engine)) v = kMissing;
  }
  return x;
}

// The flags by their definition: vector j reads a missing sample.
std::vector<char> flags_of(const std::vector<double>& x, const EmbeddingOptions& e,
                           std::size_t vectors) {
  std::vector<char> flags(vectors, 0);
  for (std::size_t j = 0; j < vectors; ++j) {
    for (int k = 0; k < e.dimension; ++k) {
      // Vector j reads samples j, j + delay, and so on. With dimension 3 and delay 2, vector 5
      // reads samples 5, 7 and 9, so a NaN at sample 9 flags vectors 5, 7 and 9 where they exist.
      // `vectors` must be the embedded count, or the index runs past the end of x.
      if (std::isnan(x[j + static_cast<std::size_t>(k * e.delay)])) flags[j] = 1;
    }
  }
  return flags;
}

// An embedded series with its flags: excluded[j] belongs to vector j of `space`, so both must come
// from the same series and the same embedding options.
struct Gapped {
  PhaseSpace space;
  std::vector<std::uint8_t> excluded;
};

Gapped embed_gapped(const std::vector<double>& x, const EmbeddingOptions& e) {
  const std::span<const double> columns[] = {x};
  // The coordinates come from the filled column, but the flags below are taken from `columns`,
  // which still views the raw series with its NaNs. Taking them from the filled data would lose
  // track of the gaps.
  const auto filled = rpcover::filled_columns(columns);
  return {rpcover::embed(filled[0], e),
          rpcover::excluded_vectors(rpcover::missing_rows(columns), e)};
}

// Seeded random gapped series, over the word and tile edges, every measure against the dense
// plot with the flagged vectors' cells left out.
TEST(ExcludedRqa, MatchesTheDenseReferenceWithTheCellsLeftOut) {
  std::mt19937 engine(2113);
  std::vector<std::size_t> lengths = {1, 2, 5, 63, 64, 65, 127, 128, 129, 191, 200};
  // The dense reference holds n * n cells, so the longer lengths run only when dense::kSanitized
  // is false.
  if (!dense::kSanitized) lengths.insert(lengths.end(), {257, 320});
  for (std::size_t n : lengths) {
    for (int trial = 0; trial < (dense::kSanitized ? 3 : 6); ++trial) {
      const int kind = trial % 3;
      const EmbeddingOptions emb{std::uniform_int_distribution<int>(1, 3)(engine),
                                 std::uniform_int_distribution<int>(1, 4)(engine)};
      // Embedding shortens a series by this many samples, so drawing n + span of them leaves
      // exactly n vectors. With dimension 3 and delay 4, span is 8, and 71 samples give 63
      // vectors.
      const std::size_t span = static_cast<std::size_t>((emb.dimension - 1) * emb.delay);
      const double shares[] = {0.01, 0.05, 0.2, 0.6};
      const std::vector<double> x = gapped_series(n + span, kind, shares[trial % 4], engine);
      const Gapped g = embed_gapped(x, emb);
      const std::vector<char> flags = flags_of(x, emb, g.space.size);
      // The rest of the trial relies on these flags: a mismatch stops the test here instead of
      // showing up as a puzzling difference in the measures. It also pins the flag values to 0 and
      // 1, which the count of ones further down needs.
      ASSERT_EQ(std::vector<char>(g.excluded.begin(), g.excluded.end()), flags);
      const RecurrenceRule rule = check::rule(kind, engine);
      RqaOptions options;
      // The Theiler window grows with the trial, so for the shortest plots it reaches past the
      // last diagonal and leaves no cell to count.
      options.theiler = static_cast<std::size_t>(trial);
      options.lmin = static_cast<std::size_t>(std::uniform_int_distribution<int>(1, 3)(engine));
      options.vmin = static_cast<std::size_t>(std::uniform_int_distribution<int>(1, 3)(engine));
      options.threads = 1;
      const std::string context =
          check::describe(n, emb, rule, options.theiler, options.lmin, options.vmin, kind);
      const RqaMeasures got = rpcover::rqa_excluding(g.space, g.excluded, rule, options);
      check::same(got,
                  dense::measures(dense::plot(g.space, g.space, rule), options.theiler,
                                  options.lmin, options.vmin, flags),
                  context);
      // check::same() has no comparison of `excluded` by name, so the count is checked here
      // against the raw flags.
      EXPECT_EQ(got.excluded, static_cast<std::size_t>(std::count(flags.begin(), flags.end(), 1)));
      EXPECT_EQ(got.cells, rpcover::detail::included_cells(g.excluded, options.theiler));
      // The same case is run again on 2 to 4 threads and must equal the single-threaded result
      // exactly, not just within the tolerance used against the dense plot.
      options.threads = 2 + trial % 3;
      check::same(rpcover::rqa_excluding(g.space, g.excluded, rule, options), got,
                  context + " threads", true);
    }
  }
}

// Runs of excluded vectors at the plot's ends, across a tile edge, and every vector excluded;
// no flag set is rqa() itself.
TEST(ExcludedRqa, EdgeMasksMatchTheDenseReference) {
  std::mt19937 engine(5);
  const std::size_t n = 130;
  const PhaseSpace space = rpcover::embed(check::series(n, 1, engine));
  const RecurrenceRule rule{rpcover::Norm::euclidean, rpcover::Comparison::less_equal, 1};
  // Mask 0 stays all zero as the control. Mask 1 takes vectors 0 to 2 and 127 to 129, mask 2 takes
  // 60 to 69 and so crosses index 64, and mask 3 takes all 130.
  std::vector<std::vector<std::uint8_t>> masks(4, std::vector<std::uint8_t>(n, 0));
  for (std::size_t i = 0; i < 3; ++i) masks[1][i] = masks[1][n - 1 - i] = 1;
  for (std::size_t i = 60; i < 70; ++i) masks[2][i] = 1;
  masks[3].assign(n, 1);
  for (std::size_t w : {0u, 1u, 4u}) {
    RqaOptions options;
    options.theiler = w;
    for (std::size_t k = 0; k < masks.size(); ++k) {
      const std::vector<char> flags(masks[k].begin(), masks[k].end());
      // lmin and vmin are left at their defaults here, so the literal 2, 2 given to the dense
      // reference has to agree with them.
      check::same(rpcover::rqa_excluding(space, masks[k], rule, options),
                  dense::measures(dense::plot(space, space, rule), w, 2, 2, flags),
                  "mask " + std::to_string(k) + " w=" + std::to_string(w));
    }
    check::same(rpcover::rqa_excluding(space, masks[0], rule, options),
                rpcover::rqa(space, rule, options), "no flag", true);
  }
}

// Each window counts its own kept cells and its own excluded vectors.
TEST(ExcludedRqa, EveryWindowMatchesTheDenseReferenceOfItsSubPlot) {
  std::mt19937 engine(77);
  const EmbeddingOptions emb{2, 2};
  const std::vector<double> x = gapped_series(202, 0, 0.04, engine);
  const Gapped g = embed_gapped(x, emb);
  const std::vector<char> flags = flags_of(x, emb, g.space.size);
  const RecurrenceRule rule{rpcover::Norm::maximum, rpcover::Comparison::less, 0.25};
  // The 202 samples embed to 200 vectors. The pairs give overlapping windows, one window as long
  // as the whole plot, and windows of 65 that share a single vector with the next.
  for (const auto& [window, step] :
       {std::pair<std::size_t, std::size_t>{70, 30}, {200, 1}, {65, 64}}) {
    RqaOptions options;
    options.threads = 3;
    options.theiler = 2;
    const auto table =
        rpcover::windowed_rqa_excluding(g.space, g.excluded, rule, window, step, options);
    // Only whole windows count: 70 by 30 gives 130 / 30 + 1 = 5, 200 by 1 gives 1, and 65 by 64
    // gives 135 / 64 + 1 = 3, the last starting at vector 128.
    ASSERT_EQ(table.size(), (g.space.size - window) / step + 1);
    for (std::size_t k = 0; k < table.size(); ++k) {
      const PhaseSpace sub = rpcover::vector_range(g.space, k * step, window);
      // The flags are cut to the same range as the vectors, so both are indexed from the window's
      // start and the sub-plot can be measured as a plot of its own.
      const std::vector<char> part(flags.begin() + static_cast<std::ptrdiff_t>(k * step),
                                   flags.begin() + static_cast<std::ptrdiff_t>(k * step + window));
      check::same(table[k].measures, dense::measures(dense::plot(sub, sub, rule), 2, 2, 2, part),
                  "window=" + std::to_string(window) + " start=" + std::to_string(k * step));
      EXPECT_EQ(table[k].measures.excluded,
                static_cast<std::size_t>(std::count(part.begin(), part.end(), 1)));
    }
  }
}

// Each window's rate is resolved over its kept cells and achieved there exactly.
TEST(ExcludedRqa, WindowRatesCountTheKeptCells) {
  std::mt19937 engine(31);
  const std::vector<double> x = gapped_series(300, 0, 0.05, engine);
  const Gapped g = embed_gapped(x, {1, 1});
  const auto table = rpcover::windowed_rate_rqa_excluding(
      g.space, g.excluded, rpcover::Norm::euclidean, rpcover::Comparison::less, 0.1, 100, 50);
  ASSERT_EQ(table.size(), 5u);
  for (const rpcover::WindowMeasures& w : table) {
    // A window without gaps would say nothing about kept cells, so each of the five must hold at
    // least one excluded vector.
    EXPECT_GT(w.measures.excluded, 0u);
    EXPECT_EQ(w.threshold.rate, w.measures.RR);
    // A window has a finite number of kept cells, so its rate moves in steps and can only come
    // near the requested 0.1.
    EXPECT_NEAR(w.threshold.rate, 0.1, 0.01);
  }
}

TEST(ExcludedRqa, RejectsFlagsOfAnotherLength) {
  const PhaseSpace space = rpcover::embed(std::vector<double>{1, 2, 3, 4});
  const std::vector<std::uint8_t> flags(3, 0);
  const RecurrenceRule rule{rpcover::Norm::euclidean, rpcover::Comparison::less, 1};
  // Wrapping the lambdas in std::function gives both calls one type, so a single loop can check
  // that they refuse 3 flags for 4 vectors with the same message.
  for (const auto& call :
       {std::function<void()>([&] { rpcover::rqa_excluding(space, flags, rule); }),
        std::function<void()>(
            [&] { rpcover::windowed_rqa_excluding(space, flags, rule, 2, 1); })}) {
    try {
      call();
      ADD_FAILURE() << "no throw";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("excluded must hold one flag per vector (4), not 3"),
                std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
