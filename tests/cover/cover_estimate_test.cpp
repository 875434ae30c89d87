/*
 * Checks the cover error estimate against slower or hand-worked references. A trial is a list of
 * input columns and a target column: draw_cover_trials makes trials from a seed,
 * count_cover_trials fills in their error counts, and summarize_cover turns the counts into a mean
 * and a standard error, while cover_error does all three steps in one call. Counts are compared
 * with a search of the full recurrence matrix, draws with a plain shuffle, and the summary with
 * numbers worked out by hand. Results must not depend on threads or batches, so those comparisons
 * ask for exact equality.
 */
#include "cover/cover_estimate.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "recurrence/embedding.hpp"
#include "recurrence/error_count.hpp"
#include "recurrence/search.hpp"
#include "statistics/draw_engine.hpp"
#include "tests/support/dense_plot.hpp"
#include "tests/support/sanitized.hpp"

namespace {

using rpcover::Comparison;
using rpcover::CoverOptions;
using rpcover::CoverTrial;
using rpcover::Norm;
using rpcover::PhaseSpace;
using rpcover::RecurrenceRule;

using test_support::dense_plot;
using test_support::kSanitized;

// Samples on a grid of 1/64 in [0, 1]: distances and their squares are exact, so the squared
// compare of the Euclidean norm agrees with |x_i - x_j| < eps, ties with eps included.
std::vector<double> grid_series(std::size_t n, std::mt19937& engine) {
  // Both bounds are included, so a sample takes one of 65 values, 0 and 1 among them.
  std::uniform_int_distribution<int> step(0, 64);
  std::vector<double> x(n);
  for (double& v : x) v = step(engine) / 64.0;
  return x;
}

// The first sample is x0 itself, since the value is stored before the step. A start inside (0, 1)
// stays there, because 3.8 * x * (1 - x) is at most 3.8 / 4 = 0.95.
std::vector<double> logistic_series(std::size_t n, double x0) {
  std::vector<double> x(n);
  for (double& v : x) {
    v = x0;
    x0 = 3.8 * x0 * (1 - x0);
  }
  return x;
}

// Most lengths sit at, just below or just above a multiple of 8 or a power of two, so that work
// done in bytes or 64-bit words meets full, short and barely started last blocks. The list is
// shorter when kSanitized is set.
std::vector<std::size_t> lengths() {
  if (kSanitized) return {1, 2, 7, 8, 9, 63, 64, 65, 129, 520};
  return {1,   2,   7,   8,   9,   15,  16,  17,  31,  32,   33,   63,   64,   65,
          127, 128, 129, 255, 256, 257, 511, 512, 513, 1000, 1023, 1024, 1025, 2000};
}

// Trials with k from 0 to 70 (capped at n): drawn ones, plus hand-made ones with the target
// among the inputs and repeated inputs.
std::vector<CoverTrial> trials_for(std::size_t n, std::mt19937& engine) {
  std::vector<CoverTrial> trials;
  // Drawing needs at least two columns, because by default the target comes from columns 1 to n -
  // 1. With n = 1 only the two hand-made trials remain.
  if (n >= 2) {
    for (int k : {0, 1, 7, 8, 9, 30, 63, 64, 70}) {
      CoverOptions options;
      // There cannot be more distinct inputs than columns: for n = 7 the sizes 8 to 70 all become
      // 7.
      options.inputs = std::min<int>(k, static_cast<int>(n));
      options.trials = 3;
      options.seed = engine();
      for (CoverTrial& t : rpcover::draw_cover_trials(n, options)) trials.push_back(t);
    }
  }
  std::uniform_int_distribution<int> column(0, static_cast<int>(n) - 1);
  CoverTrial repeated{{column(engine), column(engine)}, column(engine), 0};
  // The inputs are now a, b, a. A column listed twice must count like the same column listed once,
  // which draws without repetition cannot test.
  repeated.inputs.push_back(repeated.inputs[0]);
  trials.push_back(repeated);
  // Column 0 as input and target at once; a default draw does not pick 0 as the target.
  trials.push_back({{0, column(engine)}, 0, 0});
  return trials;
}

// Checks two routes to the same number, the threaded count over all trials and cover_error_count
// for one, against a search of the reference matrix. The trials are taken by value because
// counting writes error_count into them, and a caller uses its list again for the next norm. A
// failed ASSERT leaves this helper only; the calling loops carry on.
void expect_counts_match(const PhaseSpace& space, const RecurrenceRule& rule,
                         const RecurrenceMatrix& reference, std::vector<CoverTrial> trials,
                         const std::string& label) {
  CoverOptions options;
  options.threads = 2;
  rpcover::count_cover_trials(space, rule, trials, options);
  for (const CoverTrial& t : trials) {
    const int expected = search_error_count(reference, t.inputs, t.target);
    ASSERT_EQ(t.error_count, expected)
        << label << " k " << t.inputs.size() << " target " << t.target;
    ASSERT_EQ(rpcover::cover_error_count(space, rule, t.inputs, t.target), expected) << label;
  }
}

TEST(CoverEstimate, ScalarSeriesCountsEqualTheClassicPlot) {
  std::mt19937 engine(1414);
  long nonzero = 0;
  for (std::size_t n : lengths()) {
    for (bool grid : {true, false}) {
      const std::vector<double> x =
          grid ? grid_series(n, engine) : logistic_series(n, 0.1 + static_cast<double>(n) * 1e-4);
      const PhaseSpace space = rpcover::embed(x);
      // From an empty plot (eps at the grid step, strict, on grid data) to a full one.
      for (double eps : {1 / 64.0, 0.03, 0.1, 0.5, 2.0}) {
        // One reference serves all three norms: for a single coordinate each of them is |x_i -
        // x_j|.
        const RecurrenceMatrix classic = recurrenceplot_embed(Series(x.begin(), x.end()), eps);
        std::vector<CoverTrial> trials = trials_for(n, engine);
        for (Norm norm : {Norm::euclidean, Norm::maximum, Norm::manhattan}) {
          // Grid data make even the Euclidean squares exact; on other data only the two
          // absolute-value norms are the classic compare.
          if (!grid && norm == Norm::euclidean) continue;
          const std::string label = "n " + std::to_string(n) + " eps " + std::to_string(eps) +
                                    " norm " + std::string(rpcover::norm_name(norm));
          expect_counts_match(space, {norm, Comparison::less, eps}, classic, trials, label);
        }
        for (const CoverTrial& t : trials)
          nonzero += search_error_count(classic, t.inputs, t.target) != 0;
      }
    }
  }
  // Guards the comparisons above: if nearly all expected counts were 0, an estimate that finds no
  // errors would pass them.
  EXPECT_GT(nonzero, 300);
}

TEST(CoverEstimate, EmbeddedSpacesCountAsTheirDensePlot) {
  std::mt19937 engine(2718);
  const std::vector<std::size_t> sizes =
      kSanitized ? std::vector<std::size_t>{9, 130} : std::vector<std::size_t>{9, 64, 130, 700};
  for (std::size_t n : sizes) {
    // The 8 extra samples make up for the embedding: delay 2 uses up 0, 2 or 4 of them for
    // dimensions 1 to 3. The space therefore holds a few more points than n, and the trials are
    // drawn for space.size, not n.
    const std::vector<double> x = grid_series(n + 8, engine);
    for (int dimension : {1, 2, 3}) {
      const PhaseSpace space = rpcover::embed(x, {dimension, 2});
      for (double eps : {0.05, 0.2, 0.6}) {
        for (Norm norm : {Norm::euclidean, Norm::maximum, Norm::manhattan}) {
          for (Comparison comparison : {Comparison::less, Comparison::less_equal}) {
            const RecurrenceRule rule{norm, comparison, eps};
            expect_counts_match(space, rule, dense_plot(space, rule),
                                trials_for(space.size, engine),
                                "m " + std::to_string(dimension) + " n " + std::to_string(n));
          }
        }
      }
    }
  }
}

TEST(CoverEstimate, RecordIsTheSearchOfTheFullPlot) {
  std::mt19937 engine(31);
  for (std::size_t n : {5u, 8u, 100u}) {
    const PhaseSpace space = rpcover::embed(grid_series(n, engine));
    const RecurrenceRule rule{Norm::maximum, Comparison::less, 0.1};
    const RecurrenceMatrix plot = dense_plot(space, rule);
    const int last = static_cast<int>(n) - 1;
    // An ordinary trial, one whose target is among its inputs, one without inputs, and one with
    // its inputs out of order. Column 4 is the last one at n = 5, so the same lists fit all three
    // sizes.
    for (const CoverTrial& t : std::vector<CoverTrial>{
             {{1, 3, 4}, 2, 0}, {{1, 3, 4}, 3, 0}, {{}, last, 0}, {{last, 0}, 1, 0}}) {
      const Tokusin got = rpcover::cover_record(space, rule, t.inputs, t.target);
      const Tokusin expected = search_ex(plot, t.inputs, t.target);
      EXPECT_EQ(got.target_hex, expected.target_hex);
      EXPECT_EQ(got.inputs_hex, expected.inputs_hex);
      EXPECT_EQ(got.expression, expected.expression);
      EXPECT_EQ(got.cover_hex, expected.cover_hex);
      EXPECT_EQ(got.error_count, expected.error_count);
    }
  }
}

TEST(CoverEstimate, SameSeedSameResultForAnyThreadCount) {
  const PhaseSpace space = rpcover::embed(logistic_series(3000, 0.2));
  const RecurrenceRule rule{Norm::euclidean, Comparison::less, 0.03};
  CoverOptions options;
  options.trials = kSanitized ? 12 : 60;
  // Details keep the single trials, so a difference between two runs shows up even where it would
  // cancel out in the mean.
  options.details = true;
  options.threads = 1;
  const rpcover::CoverResult one = rpcover::cover_error(space, rule, options);
  EXPECT_GT(one.mean_error, 0);
  // Neither 60 nor 12 trials divide evenly among 7 threads, so the shares differ in size there.
  for (int threads : {2, 3, 7}) {
    options.threads = threads;
    const rpcover::CoverResult many = rpcover::cover_error(space, rule, options);
    // Exact equality of doubles: the sum may not depend on which thread finishes first.
    EXPECT_EQ(many.mean_error, one.mean_error) << threads;
    EXPECT_EQ(many.standard_error, one.standard_error) << threads;
    ASSERT_EQ(many.details.size(), one.details.size());
    for (std::size_t t = 0; t < one.details.size(); ++t) {
      EXPECT_EQ(many.details[t].inputs, one.details[t].inputs);
      EXPECT_EQ(many.details[t].target, one.details[t].target);
      EXPECT_EQ(many.details[t].error_count, one.details[t].error_count);
    }
  }
  // The dense path (two coordinates) agrees across thread counts as well.
  const PhaseSpace plane = rpcover::embed(logistic_series(1500, 0.3), {2, 1});
  options.threads = 1;
  const double dense_one = rpcover::cover_error(plane, rule, options).mean_error;
  options.threads = 3;
  EXPECT_EQ(rpcover::cover_error(plane, rule, options).mean_error, dense_one);
}

TEST(CoverEstimate, DrawsFollowTheirDefinition) {
  CoverOptions options;
  options.inputs = 5;
  options.trials = 200;
  const std::vector<CoverTrial> a = rpcover::draw_cover_trials(12, options);
  const std::vector<CoverTrial> b = rpcover::draw_cover_trials(12, options);
  std::set<int> targets;
  // Set once some trial has its target among its own inputs, which the default options allow.
  bool input_target = false;
  for (std::size_t t = 0; t < a.size(); ++t) {
    EXPECT_EQ(a[t].inputs, b[t].inputs);
    EXPECT_EQ(a[t].target, b[t].target);
    EXPECT_EQ(std::set<int>(a[t].inputs.begin(), a[t].inputs.end()).size(), 5u);
    targets.insert(a[t].target);
    input_target |= std::count(a[t].inputs.begin(), a[t].inputs.end(), a[t].target) > 0;
  }
  // Column 0 is missing on purpose: default targets run from 1 to n - 1. A given column is missed
  // by all 200 trials with a chance of (10/11)^200, about 5e-9, and the fixed seed makes the
  // outcome repeatable.
  EXPECT_EQ(targets, std::set<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_TRUE(input_target);

  options.exclude_target = true;
  targets.clear();
  for (const CoverTrial& t : rpcover::draw_cover_trials(12, options)) {
    EXPECT_EQ(std::count(t.inputs.begin(), t.inputs.end(), t.target), 0);
    targets.insert(t.target);
  }
  // With the target excluded from the inputs it comes from the columns left over, so column 0 can
  // be drawn as well.
  EXPECT_EQ(targets.size(), 12u);
  // Eleven inputs leave one column for the target, so each trial has to be a permutation of all
  // 12.
  options.inputs = 11;
  for (const CoverTrial& t : rpcover::draw_cover_trials(12, options)) {
    std::vector<int> all = t.inputs;
    all.push_back(t.target);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  }
}

// The draws of a call, made the plain way: every trial shuffles a whole fresh identity of C
// entries, k steps of it, and reads the target off the engine or off the shuffled order.
std::vector<CoverTrial> plain_draws(std::size_t c, const CoverOptions& options) {
  // One engine serves all trials in turn, so the order of draws is part of the definition: k draws
  // for the inputs, then one for the target. An extra or missing draw would shift each trial after
  // it.
  rpcover::DrawEngine engine(options.seed);
  const auto k = static_cast<std::size_t>(options.inputs);
  std::vector<CoverTrial> trials;
  std::vector<int> order(c);
  for (int t = 0; t < options.trials; ++t) {
    // Without this reset a trial would start from the order the previous one left, and its inputs
    // would depend on that trial.
    for (std::size_t i = 0; i < c; ++i) order[i] = static_cast<int>(i);
    // Step i picks from the columns not yet taken: for c = 5 and k = 2, slot 0 is swapped with one
    // of slots 0 to 4, then slot 1 with one of 1 to 4. The bound c - i stays above 0 because k is
    // at most c.
    for (std::size_t i = 0; i < k; ++i)
      std::swap(order[i], order[i + rpcover::draw_below(engine, c - i)]);
    CoverTrial trial;
    trial.inputs.assign(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(k));
    // With exclusion the target is one of the c - k entries behind the inputs, which needs k < c.
    // Otherwise it is drawn from 1 to c - 1, inputs included, which needs c of at least 2.
    trial.target = options.exclude_target
                       ? order[k + rpcover::draw_below(engine, c - k)]
                       : 1 + static_cast<int>(rpcover::draw_below(engine, c - 1));
    trials.push_back(trial);
  }
  return trials;
}

TEST(CoverEstimate, DrawsAreTheFirstStepsOfAFreshShuffle) {
  struct Case {
    std::size_t c;
    int inputs;
    bool exclude_target;
  };
  // The cases cover no inputs, all columns as inputs, a single column left for an excluded target,
  // and few inputs out of very many columns.
  for (const Case& draw : std::vector<Case>{{2, 0, false},
                                            {2, 2, false},
                                            {2, 1, true},
                                            {5, 5, false},
                                            {5, 4, true},
                                            {17, 9, true},
                                            {1000, 30, false},
                                            {1000, 999, true},
                                            {100000, 70, true},
                                            {1000000, 30, false}}) {
    CoverOptions options;
    options.inputs = draw.inputs;
    options.exclude_target = draw.exclude_target;
    // plain_draws refills c entries for each trial, so the large cases get fewer trials.
    options.trials = draw.c > 1000 ? 20 : 50;
    options.seed = draw.c * 31 + static_cast<std::size_t>(draw.inputs);
    const std::vector<CoverTrial> got = rpcover::draw_cover_trials(draw.c, options);
    const std::vector<CoverTrial> expected = plain_draws(draw.c, options);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t t = 0; t < got.size(); ++t) {
      ASSERT_EQ(got[t].inputs, expected[t].inputs) << draw.c << " trial " << t;
      ASSERT_EQ(got[t].target, expected[t].target) << draw.c << " trial " << t;
    }
  }
}

TEST(CoverEstimate, InputsAreUniformOverOrderedChoices) {
  // 6 columns, 3 inputs: 120 ordered choices, each expected 50 times in 6000 trials.
  CoverOptions options;
  options.inputs = 3;
  options.trials = 6000;
  std::map<std::vector<int>, int> seen;
  // The vector itself is the key, so the same three columns in another order count as another
  // choice.
  for (const CoverTrial& t : rpcover::draw_cover_trials(6, options)) ++seen[t.inputs];
  ASSERT_EQ(seen.size(), 120u);
  for (const auto& [inputs, count] : seen) {
    // A count spreads by about sqrt(50) = 7 around 50, which puts the limits more than 4 and 5
    // spreads away. The seed is fixed, so the test does not fail by chance from run to run.
    EXPECT_GT(count, 20);
    EXPECT_LT(count, 90);
  }
}

TEST(CoverEstimate, EngineAndDrawAreFixedBitForBit) {
  // Pinned outputs: any change of the engine, its seeding or the draw changes every estimate.
  // The first output from seed 0 is that of the published xoshiro256** with SplitMix64 seeding.
  rpcover::DrawEngine engine(rpcover::kDefaultCoverSeed);
  const std::uint64_t first = engine();
  rpcover::DrawEngine again(rpcover::kDefaultCoverSeed);
  EXPECT_EQ(again(), first);
  rpcover::DrawEngine zero(0);
  EXPECT_EQ(zero(), 0x99EC5F36CB75F2B4ULL);
  std::vector<std::uint32_t> draws;
  // The draws carry on from the engine that has just given its first output, so their order
  // matters. Bound 1 leaves only 0, and 2^32 is the largest bound whose results all fit the 32-bit
  // return type.
  for (std::uint64_t bound : {1ULL, 2ULL, 3ULL, 1000ULL, 1ULL << 32}) {
    draws.push_back(rpcover::draw_below(zero, bound));
  }
  EXPECT_EQ(draws, std::vector<std::uint32_t>({0u, 0u, 1u, 732u, 4293886837u}));
  // Lemire's draw stays in range and hits every value of a small bound.
  std::set<std::uint32_t> seen;
  for (int i = 0; i < 200; ++i) seen.insert(rpcover::draw_below(engine, 5));
  EXPECT_EQ(seen, std::set<std::uint32_t>({0, 1, 2, 3, 4}));
}

TEST(CoverEstimate, SummaryOfKnownCounts) {
  CoverOptions options;
  options.trials = 4;
  options.inputs = 3;
  options.seed = 9;
  options.exclude_target = true;
  std::vector<CoverTrial> trials(4);
  const int counts[] = {2, 4, 4, 6};
  for (int t = 0; t < 4; ++t) trials[static_cast<std::size_t>(t)].error_count = counts[t];
  rpcover::CoverResult r = rpcover::summarize_cover(8, trials, options);
  EXPECT_DOUBLE_EQ(r.mean_error, 4.0);
  EXPECT_DOUBLE_EQ(r.mean_error_over_n, 0.5);
  // The deviations from 4 are -2, 0, 0 and 2, so their squares sum to 8. Dividing by 4 - 1 gives
  // the sample variance, and by the 4 trials that of the mean; the root is about 0.816.
  EXPECT_DOUBLE_EQ(r.standard_error, std::sqrt(8.0 / 3.0 / 4.0));
  EXPECT_EQ(r.n, 8u);
  EXPECT_EQ(r.seed, 9u);
  EXPECT_TRUE(r.exclude_target);
  EXPECT_TRUE(r.details.empty());
  options.details = true;
  // A single trial leaves no degree of freedom for a spread, so the standard error is NaN, while
  // the mean is just its count, 2.
  r = rpcover::summarize_cover(8, std::span<const CoverTrial>(trials).first(1), options);
  EXPECT_DOUBLE_EQ(r.mean_error, 2.0);
  EXPECT_TRUE(std::isnan(r.standard_error));
  EXPECT_EQ(r.details.size(), 1u);
}

// More trials than one batch holds (2^16 at k = 0): the counts and the summary are those of all
// trials drawn at once, and a range of them is the matching run of those counts.
TEST(CoverEstimate, BatchedCountsEqualTheDrawsAtOnce) {
  const PhaseSpace space = rpcover::embed(logistic_series(40, 0.25));
  const RecurrenceRule rule{Norm::euclidean, Comparison::less, 0.2};
  CoverOptions options;
  options.inputs = 0;
  options.trials = (1 << 16) + 300;
  std::vector<CoverTrial> all = rpcover::draw_cover_trials(space.size, options);
  rpcover::count_cover_trials(space, rule, all, options);
  const rpcover::CoverResult at_once = rpcover::summarize_cover(space.size, all, options);
  const rpcover::CoverResult batched = rpcover::cover_error(space, rule, options);
  EXPECT_GT(at_once.mean_error, 0);
  EXPECT_EQ(batched.mean_error, at_once.mean_error);
  EXPECT_EQ(batched.standard_error, at_once.standard_error);
  // Trials 65531 to 65542, 12 in all: five before the batch boundary and seven after it. The end
  // is exclusive.
  const std::size_t first = (1 << 16) - 5, last = (1 << 16) + 7;
  const std::vector<std::uint32_t> run =
      rpcover::count_cover_range(space, rule, options, first, last);
  ASSERT_EQ(run.size(), last - first);
  for (std::size_t t = first; t < last; ++t) EXPECT_EQ(run[t - first], all[t].error_count) << t;
  // With k = 3 and details, every kept trial is the one drawn at once.
  options.inputs = 3;
  options.trials = 50;
  options.details = true;
  all = rpcover::draw_cover_trials(space.size, options);
  rpcover::count_cover_trials(space, rule, all, options);
  const rpcover::CoverResult kept = rpcover::cover_error(space, rule, options);
  ASSERT_EQ(kept.details.size(), all.size());
  for (std::size_t t = 0; t < all.size(); ++t) {
    EXPECT_EQ(kept.details[t].inputs, all[t].inputs);
    EXPECT_EQ(kept.details[t].error_count, all[t].error_count);
  }
  // Trial 50 does not exist with 50 trials, so an end of 51 is refused instead of being cut short.
  EXPECT_THROW(rpcover::count_cover_range(space, rule, options, 3, 51), std::invalid_argument);
}

TEST(CoverEstimate, ProgressReportsEveryTrialAndCancels) {
  const PhaseSpace space = rpcover::embed(logistic_series(500, 0.4));
  const RecurrenceRule rule{Norm::maximum, Comparison::less, 0.05};
  CoverOptions options;
  options.trials = 30;
  options.threads = 3;
  std::uint64_t calls = 0, last = 0;
  // calls and last are plain integers, so this relies on the callback not running in two threads
  // at once. A last value of 30 also needs the final call to carry the full count.
  options.progress = [&](std::uint64_t done, std::uint64_t total) {
    ++calls;
    last = done;
    EXPECT_EQ(total, 30u);
    return true;
  };
  rpcover::cover_error(space, rule, options);
  EXPECT_EQ(calls, 30u);
  EXPECT_EQ(last, 30u);
  // Returning false asks for a stop, here once 5 trials are done. The caller then gets Cancelled,
  // not an estimate from part of the trials.
  options.progress = [](std::uint64_t done, std::uint64_t) { return done < 5; };
  EXPECT_THROW(rpcover::cover_error(space, rule, options), rpcover::Cancelled);
}

TEST(CoverEstimate, BadArgumentsNameTheParameter) {
  const PhaseSpace space = rpcover::embed(logistic_series(20, 0.4));
  const RecurrenceRule rule{Norm::maximum, Comparison::less, 0.05};
  // Gives the text of the invalid_argument a call throws. A call that returns gives "no throw",
  // which matches none of the words looked for; another kind of exception passes through and fails
  // the test.
  auto message = [&](auto call) {
    try {
      call();
    } catch (const std::invalid_argument& e) {
      return std::string(e.what());
    }
    return std::string("no throw");
  };
  auto starts = [](const std::string& text, const std::string& word) {
    return text.rfind(word, 0) == 0;
  };
  CoverOptions o;
  o.inputs = 21;
  EXPECT_TRUE(starts(message([&] { rpcover::draw_cover_trials(20, o); }), "inputs"));
  o.inputs = -1;
  EXPECT_TRUE(starts(message([&] { rpcover::draw_cover_trials(20, o); }), "inputs"));
  // All 20 columns may be inputs while the target can be one of them. Excluding the target needs a
  // column left over, so the same 20 are refused below.
  o.inputs = 20;
  EXPECT_EQ(rpcover::draw_cover_trials(20, o).front().inputs.size(), 20u);
  o.exclude_target = true;
  EXPECT_TRUE(starts(message([&] { rpcover::draw_cover_trials(20, o); }), "inputs"));
  // Starts from fresh options, as exclude_target and the 20 inputs would otherwise carry over.
  o = {};
  o.inputs = 0;
  // The blank in "n " matters: a plain "n" would also match "no throw".
  EXPECT_TRUE(starts(message([&] { rpcover::draw_cover_trials(1, o); }), "n "));
  for (int trials : {0, rpcover::kMaxCoverTrials + 1}) {
    o.trials = trials;
    EXPECT_TRUE(starts(message([&] { rpcover::draw_cover_trials(20, o); }), "trials"));
    EXPECT_TRUE(starts(message([&] { rpcover::cover_error(space, rule, o); }), "trials"));
  }
  // Takes default options, because o still holds a trial count that is refused.
  EXPECT_TRUE(starts(message([&] {
                       rpcover::cover_error(space, {Norm::maximum, Comparison::less, 0});
                     }),
                     "eps"));
  // Column 20 is the first one past the end of 20 columns.
  EXPECT_TRUE(
      starts(message([&] { rpcover::cover_error_count(space, rule, std::vector<int>{20}, 1); }),
             "inputs"));
  EXPECT_TRUE(starts(message([&] { rpcover::cover_record(space, rule, std::vector<int>{1}, -1); }),
                     "target"));
}

}  // namespace
