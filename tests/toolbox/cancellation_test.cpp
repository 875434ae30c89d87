// Long computations ask their progress callback while they work: a run reports one rising
// count, and a callback that says stop ends the run with Cancelled after its first report
// (for the calls whose single tasks are long, from within the first task).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "embedding/delay.hpp"
#include "embedding/dimension_estimates.hpp"
#include "network/recurrence_network.hpp"
#include "phase/phase_space.hpp"
#include "rqa/windowed.hpp"
#include "surrogates/plot_measures.hpp"
#include "surrogates/significance.hpp"
#include "surrogates/surrogate_generator.hpp"
#include "surrogates/twins.hpp"
#include "toolbox/progress.hpp"

namespace {

using namespace rpcover;

std::vector<double> wave(std::size_t n) {
  std::vector<double> x(n);
  for (std::size_t t = 0; t < n; ++t)
    x[t] = std::sin(0.3 * static_cast<double>(t)) + 0.01 * static_cast<double>(t % 7);
  return x;
}

// One library call under test; run hands the given callback to that call through its options or as
// its last argument.
struct Call {
  std::string name;
  std::function<void(const ProgressCallback&)> run;
  bool within = false;  // a loop of one long task, asked from inside it
};

// Builds the list that both table tests walk through. The lambdas capture by copy, since the
// series, the space and the options are locals that are gone when the stored functions run.
std::vector<Call> calls() {
  const std::vector<double> x = wave(3000);
  const PhaseSpace space = embed(x, {2, 1});
  const RecurrenceRule rule{Norm::euclidean, Comparison::less, 0.2};
  SurrogateOptions iaaft;
  iaaft.method = SurrogateMethod::iaaft;
  iaaft.iaaft.max_iterations = 1000;
  SurrogateOptions twin;
  twin.method = SurrogateMethod::twin;
  twin.twin.threshold = {ThresholdMode::rate, 0.05};
  PlotRequest request;
  request.threshold.mode = ThresholdMode::fixed;
  request.threshold.value = 0.2;
  return {
      {"one long window",
       [=](const ProgressCallback& p) {
         // A window as long as the series fits only once, so the run is a single task and a report
         // before its end must come from inside it.
         windowed_rqa(space, rule, space.size, 1, {.threads = 2, .progress = p});
       },
       true},
      {"windows in parallel",
       [=](const ProgressCallback& p) {
         // A shorter window moved in steps of 100 fits several times, so here a report may come
         // between tasks.
         windowed_rqa(space, rule, 2000, 100, {.threads = 2, .progress = p});
       }},
      {"a rate in every window",
       [=](const ProgressCallback& p) {
         windowed_rate_rqa(space, Norm::euclidean, Comparison::less, 0.05, space.size, 1,
                           {.threads = 1, .progress = p});
       },
       true},
      {"iaaft surrogate",
       [=](const ProgressCallback& p) {
         // The captured options are const inside the lambda, so the callback goes into a copy.
         SurrogateOptions o = iaaft;
         o.progress = p;
         make_surrogates(x, o, 1);
       },
       true},
      {"twin set-up",
       [=](const ProgressCallback& p) {
         SurrogateOptions o = twin;
         o.progress = p;
         make_surrogates(x, o, 1);
       }},
      {"twins", [=](const ProgressCallback& p) { find_twins(space, rule, 2, p); }},
      {"significance",
       [=](const ProgressCallback& p) {
         SignificanceOptions o;
         // With one surrogate a stop has to come from within its own work, and the callback
         // travels in the nested surrogate options.
         o.surrogates = 1;
         o.surrogate = iaaft;
         o.surrogate.progress = p;
         test_significance(x, rqa_measure_function(request, 2, 2), o);
       },
       true},
      {"network",
       [=](const ProgressCallback& p) {
         network(space, rule, {.betweenness = true, .threads = 2, .progress = p});
       }},
      {"dimension estimates",
       [=](const ProgressCallback& p) {
         DimensionOptions o;
         o.max_dimension = 4;
         o.threads = 2;
         o.progress = p;
         estimate_dimension(x, o);
       }},
      {"mutual information",
       [=](const ProgressCallback& p) { mutual_information(x, {.max_delay = 50, .progress = p}); }},
      {"autocorrelation", [=](const ProgressCallback& p) { autocorrelation(x, 50, p); }},
  };
}

TEST(Cancellation, EveryLongCallStopsAtItsFirstReport) {
  for (const Call& call : calls()) {
    SCOPED_TRACE(call.name);
    std::vector<std::uint64_t> done;
    std::uint64_t total = 0;
    // The callback records its arguments before it returns false, so the vector shows how many
    // reports were made up to the stop. It takes no lock and relies on reports arriving one at a
    // time.
    EXPECT_THROW(call.run([&](std::uint64_t d, std::uint64_t t) {
      done.push_back(d);
      total = t;
      return false;
    }),
                 Cancelled);
    // At most the blocks in flight on the two workers report after the first.
    ASSERT_GE(done.size(), 1u);
    EXPECT_LE(done.size(), 2u);
    if (call.within) {
      // A count below the total shows that the call asked before its only task was finished.
      for (const std::uint64_t d : done) EXPECT_LT(d, total);
    }
  }
}

TEST(Cancellation, ARunReportsOneRisingCountToItsEnd) {
  for (const Call& call : calls()) {
    SCOPED_TRACE(call.name);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    call.run([&](std::uint64_t d, std::uint64_t t) {
      reports.emplace_back(d, t);
      return true;
    });
    ASSERT_FALSE(reports.empty());
    for (std::size_t k = 0; k < reports.size(); ++k) {
      // The total must hold for the whole run. Equal counts in a row are allowed, a falling one is
      // not.
      EXPECT_EQ(reports[k].second, reports.front().second);
      EXPECT_LE(reports[k].first, reports[k].second);
      if (k > 0) {
        EXPECT_GE(reports[k].first, reports[k - 1].first);
      }
    }
  }
}

TEST(Cancellation, StagesShareOneCount) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
  const ProgressCallback whole = [&](std::uint64_t d, std::uint64_t t) {
    reports.emplace_back(d, t);
    return true;
  };
  // Each stage counts from 0 to 10 on its own, and stage_progress has to fold that into one shared
  // scale, so a later stage's zero must not fall below the previous stage's end.
  for (std::uint64_t stage = 0; stage < 3; ++stage) {
    const ProgressCallback part = stage_progress(whole, stage, 3);
    part(0, 10);
    part(10, 10);
  }
  EXPECT_EQ(reports.front().first, 0u);
  EXPECT_EQ(reports.back().first, reports.back().second);
  for (std::size_t k = 1; k < reports.size(); ++k) {
    EXPECT_GE(reports[k].first, reports[k - 1].first);
    EXPECT_EQ(reports[k].second, reports.front().second);
  }
  // Wrapping an empty callback has to give an empty one; a wrapper that tested true would make
  // callers invoke a function that is not there.
  EXPECT_FALSE(stage_progress({}, 0, 2));
  EXPECT_FALSE(serialised({}));
}

}  // namespace
