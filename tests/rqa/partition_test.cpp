/*
 * Checks that a plot can be counted in pieces and put together again. The work is numbered in
 * units; rqa_partial() counts a range of them, merge_partials() joins neighbouring ranges from
 * left to right, and finish_partial() turns the joined counts into measures, which must equal
 * those of the undivided run exactly. A partial's state travels in its `words`, so some pieces are
 * rebuilt from those alone before merging. The remaining tests cover the cost function used to
 * weigh units and the pieces that must be refused.
 */
#include "rqa/partition.hpp"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "rqa/excluded_rqa.hpp"
#include "rqa/quantify.hpp"
#include "tests/rqa/measures_check.hpp"

namespace {

using rpcover::Comparison;
using rpcover::Norm;
using rpcover::PhaseSpace;
using rpcover::RecurrenceRule;
using rpcover::RqaOptions;
using rpcover::RqaPartial;

// Any split into consecutive ranges, counted separately and merged in order, gives rqa().
TEST(Partition, AnySplitMergedInOrderGivesTheWholePlot) {
  std::mt19937 engine(404);
  for (std::size_t n : {1u, 64u, 65u, 200u, 333u, 520u}) {
    for (int trial = 0; trial < 4; ++trial) {
      const int kind = trial % 2;
      // Dimension 2 with delay 2 uses up two samples, so n + 2 of them leave n vectors, the count
      // that rqa_work_units() and finish_partial() are given.
      const PhaseSpace space = rpcover::embed(check::series(n + 2, kind, engine), {2, 2});
      const RecurrenceRule rule = check::rule(kind, engine);
      RqaOptions options;
      options.theiler = static_cast<std::size_t>(trial);
      options.threads = 1 + trial % 3;
      const std::size_t units = rpcover::rqa_work_units(n, options);
      // The ends 0 and `units` are fixed and trial + 1 random cuts fall between them, giving 2 to
      // 5 ranges. Repeated cuts are kept on purpose as empty ranges: with 5 units and draws 2 and
      // 2, the ranges are 0 to 2, 2 to 2 and 2 to 5.
      std::vector<std::size_t> cuts = {0, units};
      for (int c = 0; c < trial + 1; ++c) {
        cuts.push_back(std::uniform_int_distribution<std::size_t>(0, units)(engine));
      }
      std::sort(cuts.begin(), cuts.end());
      RqaPartial merged = rpcover::rqa_partial(space, rule, cuts[0], cuts[1], options);
      for (std::size_t k = 1; k + 1 < cuts.size(); ++k) {
        // Send the partial as its words, as between processes.
        const RqaPartial next{
            rpcover::rqa_partial(space, rule, cuts[k], cuts[k + 1], options).words};
        // The ranges were sorted, so `next` starts at the unit where `merged` ends, as merging
        // requires.
        merged = rpcover::merge_partials(merged, next);
      }
      check::same(rpcover::finish_partial(merged, n, options), rpcover::rqa(space, rule, options),
                  "n=" + std::to_string(n) + " trial=" + std::to_string(trial), true);
    }
  }
}

// The partials of a plot with excluded vectors (none, a few, runs across strip edges, all but
// one) split and merged in order give rqa_excluding().
TEST(Partition, SplitsOfAPlotWithExcludedVectorsGiveRqaExcluding) {
  std::mt19937 engine(405);
  for (std::size_t n : {1u, 64u, 130u, 333u}) {
    for (const double share : {0.0, 0.05, 0.4, 1.0}) {
      const PhaseSpace space = rpcover::embed(check::series(n + 1, 0, engine), {2, 1});
      const RecurrenceRule rule = check::rule(0, engine);
      std::vector<std::uint8_t> excluded(n);
      std::bernoulli_distribution drop(share);
      for (auto& flag : excluded) flag = drop(engine) ? 1 : 0;
      // At share 1.0 every draw is a drop, and for n = 1 this index is the only vector.
      excluded[n / 2] = 0;  // at least one vector kept
      RqaOptions options;
      options.theiler = n % 3;
      options.threads = 2;
      const std::size_t units = rpcover::rqa_work_units(n, options);
      // The cut may land on 0 or on `units`, in which case one of the two partials covers no units
      // and must still merge.
      const std::size_t cut = std::uniform_int_distribution<std::size_t>(0, units)(engine);
      const RqaPartial merged = rpcover::merge_partials(
          rpcover::rqa_partial_excluding(space, excluded, rule, 0, cut, options),
          RqaPartial{
              rpcover::rqa_partial_excluding(space, excluded, rule, cut, units, options).words});
      const auto got = rpcover::finish_partial(merged, n, options);
      const auto want = rpcover::rqa_excluding(space, excluded, rule, options);
      check::same(got, want, "n=" + std::to_string(n) + " share=" + std::to_string(share), true);
      EXPECT_EQ(got.excluded, want.excluded);
    }
  }
}

TEST(Partition, CostGrowsWithTheUnitsAndCountsTheUpperTriangle) {
  RqaOptions options;
  options.theiler = 3;
  for (std::size_t n : {1u, 3u, 64u, 65u, 1000u}) {
    const std::size_t units = rpcover::rqa_work_units(n, options);
    EXPECT_EQ(rpcover::rqa_work_cost(n, 0, options), 0u);
    for (std::size_t u = 1; u <= units; ++u) {
      // The cost is a running total over the first u units, so it may stay level but never fall.
      EXPECT_GE(rpcover::rqa_work_cost(n, u, options), rpcover::rqa_work_cost(n, u - 1, options));
    }
    // With a window of 3, the cells above the diagonal number (n - 3) + (n - 4) + ... + 1; n = 64
    // gives 61 * 62 / 2 = 1891. The guard is needed because n is unsigned: for n = 1 the product
    // would wrap round to 2 and give 1 instead of 0.
    const std::uint64_t upper = n > 3 ? (n - 3) * (n - 2) / 2 : 0;
    EXPECT_EQ(rpcover::rqa_work_cost(n, units, options), upper) << n;
  }
}

TEST(Partition, RejectsMismatchedPieces) {
  std::mt19937 engine(1);
  const PhaseSpace space = rpcover::embed(check::series(300, 0, engine));
  const RecurrenceRule rule{Norm::euclidean, Comparison::less, 0.2};
  // The 300 vectors make 5 units. `a` covers 0 to 2 and `c` covers 3 to 5, so unit 2 is missing
  // between them, and `a` alone is too little to finish. A range ending at 6 runs past the last
  // unit.
  const RqaPartial a = rpcover::rqa_partial(space, rule, 0, 2, {});
  const RqaPartial c = rpcover::rqa_partial(space, rule, 3, 5, {});
  EXPECT_THROW(rpcover::merge_partials(a, c), std::invalid_argument);
  EXPECT_THROW(rpcover::finish_partial(a, 300, {}), std::invalid_argument);
  EXPECT_THROW(rpcover::rqa_partial(space, rule, 0, 6, {}), std::invalid_argument);
  EXPECT_THROW(rpcover::merge_partials(a, RqaPartial{{1, 2, 3}}), std::invalid_argument);

  // An excluding partial meets only partials of the same exclusion, and no cut-off words.
  std::vector<std::uint8_t> flags(300, 0), other(300, 0);
  flags[70] = other[70] = other[71] = 1;
  // This piece ends at unit 2, where both `plain` and `mismatched` begin, so the ranges fit and
  // the refusals come from the exclusions: vector 70 here, none in `plain`, 70 and 71 in
  // `mismatched`.
  const RqaPartial gapped = rpcover::rqa_partial_excluding(space, flags, rule, 0, 2, {});
  const RqaPartial plain = rpcover::rqa_partial(space, rule, 2, 5, {});
  const RqaPartial mismatched = rpcover::rqa_partial_excluding(space, other, rule, 2, 5, {});
  EXPECT_THROW(rpcover::merge_partials(gapped, plain), std::invalid_argument);
  EXPECT_THROW(rpcover::merge_partials(gapped, mismatched), std::invalid_argument);
  std::vector<std::uint64_t> cut = gapped.words;
  // Half the words stand for a partial cut short in transfer, which must be refused rather than
  // read past its end.
  cut.resize(cut.size() / 2);
  EXPECT_THROW(rpcover::merge_partials(RqaPartial{cut}, mismatched), std::invalid_argument);
  EXPECT_THROW(
      rpcover::rqa_partial_excluding(space, std::vector<std::uint8_t>(299, 0), rule, 0, 2, {}),
      std::invalid_argument);
}

}  // namespace
