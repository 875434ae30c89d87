/*
 * Checks the search for twins, the vectors whose columns in the recurrence plot are equal, and the
 * surrogates built from them. The same cases feed both main tests: one compares the classes with a
 * plot computed densely, the other follows each surrogate's path through the classes. The last
 * test covers input that must be refused.
 */
#include "surrogates/twins.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "phase/phase_space.hpp"
#include "signals/deterministic_series.hpp"
#include "statistics/draw_engine.hpp"
#include "surrogates/surrogate_generator.hpp"
#include "tests/support/dense_plot.hpp"

namespace {

// A series on a few integer levels, seeded: many vectors repeat exactly.
std::vector<double> level_series(std::size_t n, std::uint32_t levels, std::uint64_t seed) {
  // The few levels make whole vectors recur, and identical vectors have identical columns, so
  // twins are sure to exist.
  rpcover::DrawEngine engine(seed);
  std::vector<double> x(n);
  for (double& v : x) v = rpcover::draw_below(engine, levels);
  return x;
}

// One series with the embedding and rule that define its plot.
struct TwinCase {
  std::string name;
  std::vector<double> series;
  rpcover::EmbeddingOptions embedding;
  rpcover::RecurrenceRule rule;
};

std::vector<TwinCase> twin_cases() {
  using rpcover::Comparison;
  using rpcover::Norm;
  // On integer levels, an eps of 1.5 joins values at most one level apart, so no distance falls on
  // the threshold.
  return {
      {"levels", level_series(300, 4, 7), {2, 1}, {Norm::maximum, Comparison::less, 1.5}},
      {"logistic",
       setchaos_logistic(300, 3.9, 0.2),
       {1, 1},
       {Norm::euclidean, Comparison::less, 0.3}},
      {"logistic m=2",
       setchaos_logistic(300, 3.9, 0.2),
       {2, 1},
       {Norm::euclidean, Comparison::less_equal, 0.6}},
  };
}

TEST(FindTwins, ClassesAreTheVectorsWithEqualColumnsOfThePlot) {
  for (const TwinCase& c : twin_cases()) {
    SCOPED_TRACE(c.name);
    const rpcover::PhaseSpace space = rpcover::embed(c.series, c.embedding);
    const RecurrenceMatrix plot = test_support::dense_plot(space, c.rule);
    for (const int threads : {1, 3}) {
      const rpcover::Twins twins = rpcover::find_twins(space, c.rule, threads);
      ASSERT_EQ(twins.class_of.size(), space.size);
      std::size_t pairs = 0;
      for (std::size_t i = 0; i < space.size; ++i) {
        for (std::size_t j = i + 1; j < space.size; ++j) {
          // Both directions are checked for every pair: equal columns must share a class, and
          // unequal ones must not.
          const bool equal = plot.col(Eigen::Index(i)) == plot.col(Eigen::Index(j));
          ASSERT_EQ(twins.class_of[i] == twins.class_of[j], equal) << i << ", " << j;
          pairs += equal;
        }
      }
      EXPECT_GT(pairs, 0u);  // the case has twins to find
      // Members increase within a class, classes are numbered by their smallest member.
      for (std::size_t k = 0; k < twins.classes(); ++k) {
        // Class k occupies members from class_start[k] up to but not including class_start[k + 1],
        // so class_start needs one entry more than there are classes.
        const auto first = twins.members.begin() + twins.class_start[k];
        const auto last = twins.members.begin() + twins.class_start[k + 1];
        ASSERT_TRUE(std::is_sorted(first, last));
        if (k > 0) {
          ASSERT_LT(twins.members[twins.class_start[k - 1]], *first);
        }
      }
    }
  }
}

TEST(TwinSurrogate, UsesOnlyTheDataVectorsAndFollowsTwins) {
  for (const TwinCase& c : twin_cases()) {
    SCOPED_TRACE(c.name);
    rpcover::SurrogateOptions options;
    options.method = rpcover::SurrogateMethod::twin;
    options.twin.embedding = c.embedding;
    options.twin.norm = c.rule.norm;
    options.twin.comparison = c.rule.comparison;
    // The generator gets the case's rule piece by piece, so its twins are those of the same plot.
    options.twin.threshold = {rpcover::ThresholdMode::fixed, c.rule.eps};
    const rpcover::SurrogateGenerator generator(c.series, options);
    const rpcover::Twins& twins = generator.twins();
    // For m = 2 this is one less than the series length, yet the path has an entry for every
    // sample.
    const std::size_t vectors = twins.class_of.size();
    std::size_t jumps = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const rpcover::Surrogate s = generator.make(k);
      ASSERT_EQ(s.path.size(), c.series.size());
      for (std::size_t t = 0; t < s.path.size(); ++t) {
        ASSERT_LT(s.path[t], vectors);
        // Each value is read from the series at the index of the visited vector.
        ASSERT_EQ(s.values[t], c.series[s.path[t]]);
        if (t == 0) continue;
        // A step goes to the successor of the current vector or of one of its twins: if 10 and 40
        // are twins, 10 may be followed by 11 or 41.
        const auto choices = twins.twins_of(s.path[t - 1]);
        const bool successor = std::any_of(choices.begin(), choices.end(),
                                           [&](std::uint32_t j) { return j + 1 == s.path[t]; });
        // The last vector has no successor, so when it is among the choices any next vector is
        // accepted.
        const bool at_end = std::find(choices.begin(), choices.end(), vectors - 1) != choices.end();
        ASSERT_TRUE(successor || at_end) << "step " << t;
        jumps += s.path[t] != s.path[t - 1] + 1;
      }
    }
    EXPECT_GT(jumps, 0u);  // the surrogates did jump between twins
  }
}

TEST(FindTwins, RefusesABadRuleOrAnEmptySpace) {
  const rpcover::PhaseSpace space = rpcover::embed(level_series(10, 3, 1), {1, 1});
  // With the comparison less, an eps of 0 would leave even a vector's distance to itself outside
  // the rule.
  EXPECT_THROW(rpcover::find_twins(space, {rpcover::Norm::maximum, rpcover::Comparison::less, 0}),
               std::invalid_argument);
  EXPECT_THROW(rpcover::find_twins({}, {rpcover::Norm::maximum, rpcover::Comparison::less, 1}),
               std::invalid_argument);
}

}  // namespace
