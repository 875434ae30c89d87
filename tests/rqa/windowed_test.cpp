/*
 * Checks the tables of measures taken over sliding windows of a phase space. Each table row is
 * compared with the dense reference of a sub-plot built separately for that window, for single,
 * cross and joint plots and for windows whose threshold comes from a recurrence rate. Row k must
 * start at vector k * step, and the runs are repeated with one and several threads. The remaining
 * checks cover windows, steps, rates and vector counts that must be rejected.
 */
#include "rqa/windowed.hpp"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "tests/rqa/dense_reference.hpp"
#include "tests/rqa/measures_check.hpp"

namespace {

using rpcover::PhaseSpace;
using rpcover::RecurrenceRule;
using rpcover::RqaOptions;

// The 260 values give 257 vectors at dimension 2 and delay 3. The window sizes count vectors, not
// series values.
TEST(Windowed, EveryWindowMatchesTheDenseReferenceOfItsSubPlot) {
  std::mt19937 engine(9);
  const std::vector<double> x = check::series(260, 0, engine);
  const PhaseSpace space = rpcover::embed(x, {2, 3});
  const RecurrenceRule rule{rpcover::Norm::maximum, rpcover::Comparison::less, 0.2};
  // The first entry names the pair type for the rest. The cases give 7, 4, 3 and 4 windows: 70 by
  // 30 leaves vectors over at the end, 65 by 64 ends exactly on the last vector, and a window of 1
  // has no cells outside the Theiler window.
  for (const auto& [window, step] :
       {std::pair<std::size_t, std::size_t>{70, 30}, {254, 1}, {1, 100}, {65, 64}}) {
    for (int threads : {1, 4}) {
      RqaOptions options;
      options.threads = threads;
      const auto table = rpcover::windowed_rqa(space, rule, window, step, options);
      // The division rounds down, so a window that would run past the end is not started: (257 -
      // 70) / 30 + 1 = 7.
      ASSERT_EQ(table.size(), (space.size - window) / step + 1);
      for (std::size_t k = 0; k < table.size(); ++k) {
        EXPECT_EQ(table[k].start, k * step);
        // A window of vectors spans window + 3 values, because the last vector also reaches 3
        // values ahead. Embedding the raw values again keeps the expected result independent of
        // how the library cuts windows.
        const std::vector<double> part(
            x.begin() + static_cast<std::ptrdiff_t>(k * step),
            x.begin() + static_cast<std::ptrdiff_t>(k * step + window + 3));
        const PhaseSpace sub = rpcover::embed(part, {2, 3});
        check::same(table[k].measures, dense::measures(dense::plot(sub, sub, rule), 1, 2, 2),
                    "window=" + std::to_string(window) + " start=" + std::to_string(k * step));
      }
    }
  }
}

// Cross windows pair the same vectors of both series (over the shorter one); joint windows
// AND the two windows' recurrence plots, each under its own rule.
TEST(Windowed, CrossAndJointWindowsMatchTheDenseReference) {
  std::mt19937 engine(10);
  const std::vector<double> x = check::series(150, 0, engine), y = check::series(170, 1, engine);
  // The spaces hold 148 and 168 vectors. The second case below therefore has a single window,
  // covering the whole shorter space.
  const PhaseSpace a = rpcover::embed(x, {2, 2}), b = rpcover::embed(y, {2, 2});
  const PhaseSpace b_short = rpcover::vector_range(b, 0, a.size);
  const RecurrenceRule ra{rpcover::Norm::euclidean, rpcover::Comparison::less, 0.25};
  const RecurrenceRule rb{rpcover::Norm::euclidean, rpcover::Comparison::less, 0.3};
  for (const auto& [window, step] : {std::pair<std::size_t, std::size_t>{70, 25}, {148, 1}}) {
    for (int threads : {1, 3}) {
      RqaOptions options;
      options.threads = threads;
      // The options are shared by both calls, so the window is set before each one and must match
      // the 0 and 1 given to the reference.
      options.theiler = 0;
      const auto cross = rpcover::windowed_cross_rqa(a, b, ra, window, step, options);
      options.theiler = 1;
      const auto joint = rpcover::windowed_joint_rqa(a, ra, b_short, rb, window, step, options);
      ASSERT_EQ(cross.size(), (a.size - window) / step + 1);
      ASSERT_EQ(joint.size(), cross.size());
      for (std::size_t k = 0; k < cross.size(); ++k) {
        const PhaseSpace wa = rpcover::vector_range(a, k * step, window);
        const PhaseSpace wb = rpcover::vector_range(b, k * step, window);
        const std::string where = "window=" + std::to_string(window) + " k=" + std::to_string(k);
        EXPECT_EQ(cross[k].start, k * step);
        check::same(cross[k].measures, dense::measures(dense::plot(wa, wb, ra), 0, 2, 2),
                    "cross " + where);
        check::same(joint[k].measures,
                    dense::measures(dense::joint(dense::plot(wa, wa, ra), dense::plot(wb, wb, rb)),
                                    1, 2, 2),
                    "joint " + where);
      }
    }
  }
  // Joint windows need equal vector counts, and 148 against 168 is refused even though a window of
  // 10 fits both.
  EXPECT_THROW(rpcover::windowed_joint_rqa(a, ra, b, rb, 10, 1), std::invalid_argument);
  // 149 vectors would fit the longer series but not the shorter one, which sets the limit.
  EXPECT_THROW(rpcover::windowed_cross_rqa(a, b, ra, a.size + 1, 1), std::invalid_argument);
}

// With a rate in every window, each window's eps is the one the rate search picks on that
// window alone, and its measures are those of its sub-plot under that eps.
TEST(Windowed, ARateInEveryWindowIsResolvedOnTheWindow) {
  std::mt19937 engine(11);
  std::vector<double> x = check::series(300, 0, engine);
  // The factor grows from 1 to nearly 7, so distances widen along the series and a fixed rate
  // needs a different eps in later windows.
  for (std::size_t k = 0; k < x.size(); ++k) x[k] *= 1 + static_cast<double>(k) / 50;  // widens
  const PhaseSpace space = rpcover::embed(x, {2, 1});
  for (int threads : {1, 4}) {
    RqaOptions options;
    options.threads = threads;
    options.theiler = 2;
    const auto table = rpcover::windowed_rate_rqa(
        space, rpcover::Norm::maximum, rpcover::Comparison::less, 0.08, 120, 45, options);
    // 299 vectors give (299 - 120) / 45 + 1 = 4 windows, starting at 0, 45, 90 and 135.
    ASSERT_EQ(table.size(), (space.size - 120) / 45 + 1);
    bool differ = false;
    for (std::size_t k = 0; k < table.size(); ++k) {
      const PhaseSpace sub = rpcover::vector_range(space, k * 45, 120);
      rpcover::ThresholdOptions search;
      // The search must leave out the same cells as the measures do; with another window the rate
      // would be taken over other cells and need not equal RR.
      search.theiler = 2;
      const rpcover::ResolvedThreshold t =
          rpcover::resolve_threshold({rpcover::ThresholdMode::rate, 0.08}, {}, sub,
                                     rpcover::Norm::maximum, rpcover::Comparison::less, search);
      // Exact equality is meant: the same search on the same vectors must pick the same eps, and
      // the rate it reports must be the RR of the final plot.
      EXPECT_EQ(table[k].threshold.eps, t.eps);
      EXPECT_EQ(table[k].threshold.rate, t.rate);
      EXPECT_EQ(table[k].measures.RR, t.rate);
      const RecurrenceRule rule{rpcover::Norm::maximum, rpcover::Comparison::less, t.eps};
      check::same(table[k].measures, dense::measures(dense::plot(sub, sub, rule), 2, 2, 2),
                  "start=" + std::to_string(k * 45));
      differ = differ || t.eps != table[0].threshold.eps;
    }
    EXPECT_TRUE(differ);  // the series drifts: one eps for all would not do
  }
  // A rate is a share of the cells, so 1.5 cannot be reached; the window and step of 10 are valid
  // here.
  EXPECT_THROW(rpcover::windowed_rate_rqa(space, rpcover::Norm::maximum, rpcover::Comparison::less,
                                          1.5, 10, 10),
               std::invalid_argument);
}

TEST(Windowed, RejectsBadWindows) {
  // Ten vectors, so a window of 11 is one too long. The other two calls have a zero window and a
  // zero step, and the step divides when the windows are counted.
  const PhaseSpace space = rpcover::embed(std::vector<double>(10, 1.0));
  const RecurrenceRule rule{rpcover::Norm::maximum, rpcover::Comparison::less, 0.2};
  EXPECT_THROW(rpcover::windowed_rqa(space, rule, 0, 1), std::invalid_argument);
  EXPECT_THROW(rpcover::windowed_rqa(space, rule, 3, 0), std::invalid_argument);
  EXPECT_THROW(rpcover::windowed_rqa(space, rule, 11, 1), std::invalid_argument);
}

}  // namespace
