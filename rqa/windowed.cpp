/*
 * Slides a window along one or two series and quantifies the sub-plot of each position. The public
 * functions check their arguments, then hand each_window a callable that cuts out the vectors from
 * a given start and passes them to the matching whole-plot function. each_window decides how
 * threads are shared and collects the rows in order of start. Arguments must pass check_windows
 * before each_window runs, because its window count relies on them. The variants with a fixed rate
 * also search an eps for each window and add it to the rows at the end.
 */
#include "rqa/windowed.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "rqa/excluded_rqa.hpp"
#include "rqa/quantify.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover {

namespace {

// Throws std::invalid_argument naming "window" or "step" for a window or step of 0 or a window
// longer than the `size` vectors of the series.
void check_windows(std::size_t size, std::size_t window, std::size_t step) {
  if (window == 0) throw std::invalid_argument("window must be 1 or more");
  if (step == 0) throw std::invalid_argument("step must be 1 or more");
  // Besides naming the fault, this keeps size - window from wrapping around in the window counts,
  // just as the test of step keeps them from dividing by 0.
  if (window > size) {
    throw std::invalid_argument("window of " + std::to_string(window) +
                                " vectors is longer than the " + std::to_string(size) +
                                " vectors of the series");
  }
}

// Returns the table of the windows of `window` vectors every `step` over a series of `size`
// vectors, quantify(start, inner options) giving each window's measures. The windows run in
// parallel, one per task, when there are enough to keep every thread busy; otherwise each
// window uses all threads. options.progress counts finished windows; it is also asked from
// within each window (with the count so far), so a long window can be cancelled.
template <typename Quantify>
std::vector<WindowMeasures> each_window(std::size_t size, std::size_t window, std::size_t step,
                                        const RqaOptions& options, const Quantify& quantify) {
  // Windows that would run past the end are dropped: size 11, window 4 and step 3 give 7 / 3 + 1 =
  // 3 windows, at 0, 3 and 6, and vector 10 lies in none of them.
  const std::size_t count = (size - window) / step + 1;
  // Sized in advance so that each task writes its own row: no lock is needed, and the order of the
  // rows does not depend on which window finishes first.
  std::vector<WindowMeasures> out(count);
  const int threads = resolve_threads(options.threads);
  SharedProgress shared(options.progress, count);
  const ProgressCallback outer = shared.loop();
  RqaOptions inner = options;
  // Replaces the caller's callback, which would otherwise receive the strips of each inner sweep
  // as if they were finished windows.
  inner.progress = shared.within();
  // With 8 threads, 8 or more windows run side by side on one thread each, so the inner sweeps do
  // not multiply the thread count. 3 windows would leave 5 threads idle, so they run one after
  // another, each with the caller's own thread setting.
  if (count >= static_cast<std::size_t>(threads)) {
    inner.threads = 1;
    parallel_for(
        count, threads,
        [&](std::size_t k, int) {
          out[k] = {k * step, quantify(k * step, inner), {}};
        },
        outer);
  } else {
    for (std::size_t k = 0; k < count; ++k) {
      out[k] = {k * step, quantify(k * step, inner), {}};
      report_progress(outer, k + 1, count);
    }
  }
  return out;
}

// Throws std::invalid_argument naming "excluded" unless it is empty or holds one flag per
// vector of the `size`.
void check_flags(std::size_t size, std::span<const std::uint8_t> excluded) {
  // Empty flags mean that nothing is excluded. Otherwise the length must match the whole series,
  // not one window, because the callers cut each window's flags out at the same start as its
  // vectors.
  if (!excluded.empty() && excluded.size() != size) {
    throw std::invalid_argument("excluded must hold one flag per vector (" + std::to_string(size) +
                                "), not " + std::to_string(excluded.size()));
  }
}

}  // namespace

std::vector<WindowMeasures> windowed_rqa(const PhaseSpace& space, const RecurrenceRule& rule,
                                         std::size_t window, std::size_t step,
                                         const RqaOptions& options) {
  // Window, step and rule are checked before any window starts; lmin and vmin are checked by rqa
  // within each window.
  check_windows(space.size, window, step);
  check_rule(rule);
  return each_window(space.size, window, step, options,
                     [&](std::size_t start, const RqaOptions& inner) {
                       return rqa(vector_range(space, start, window), rule, inner);
                     });
}

std::vector<WindowMeasures> windowed_rate_rqa(const PhaseSpace& space, Norm norm,
                                              Comparison comparison, double rate,
                                              std::size_t window, std::size_t step,
                                              const RqaOptions& options) {
  return windowed_rate_rqa_excluding(space, {}, norm, comparison, rate, window, step, options);
}

std::vector<WindowMeasures> windowed_rate_rqa_excluding(const PhaseSpace& space,
                                                        std::span<const std::uint8_t> excluded,
                                                        Norm norm, Comparison comparison,
                                                        double rate, std::size_t window,
                                                        std::size_t step,
                                                        const RqaOptions& options) {
  check_windows(space.size, window, step);
  // Written as a negated range so that a NaN rate, which fails both comparisons, is refused too.
  if (!(rate > 0 && rate <= 1)) throw std::invalid_argument("rate must lie in (0, 1]");
  check_flags(space.size, excluded);
  // Uses the same count as each_window, so there is one slot per row. The callable can return only
  // measures, so each window's threshold is kept here until the rows exist.
  std::vector<ResolvedThreshold> thresholds((space.size - window) / step + 1);
  std::vector<WindowMeasures> out = each_window(
      space.size, window, step, options, [&](std::size_t start, const RqaOptions& inner) {
        const PhaseSpace part = vector_range(space, start, window);
        // Empty flags are passed on as they are, since taking a subspan of `window` flags from an
        // empty span would be out of range.
        const std::span<const std::uint8_t> flags =
            excluded.empty() ? excluded : excluded.subspan(start, window);
        // The search uses the same Theiler window as the quantification, so the rate is matched
        // over the cells that are then measured. It also takes the inner thread count and
        // progress, which keeps it to one thread when windows run in parallel and lets a cancel
        // reach it.
        ThresholdOptions search;
        search.theiler = inner.theiler;
        search.threads = inner.threads;
        search.progress = inner.progress;
        const ResolvedThreshold t = resolve_threshold_excluding(
            {ThresholdMode::rate, rate}, {}, part, flags, norm, comparison, search);
        // start is k * step, so the division gives back the row exactly: with step 3, start 6
        // fills slot 2. No two windows share a slot, so parallel tasks need no lock.
        thresholds[start / step] = t;
        const RecurrenceRule rule{norm, comparison, t.eps};
        return flags.empty() ? rqa(part, rule, inner) : rqa_excluding(part, flags, rule, inner);
      });
  // Done after each_window because it builds every row with an empty threshold.
  for (std::size_t k = 0; k < out.size(); ++k) out[k].threshold = thresholds[k];
  return out;
}

std::vector<WindowMeasures> windowed_cross_rqa(const PhaseSpace& a, const PhaseSpace& b,
                                               const RecurrenceRule& rule, std::size_t window,
                                               std::size_t step, const RqaOptions& options) {
  // Vectors of the longer series past the end of the shorter one enter no window: sizes 100 and 80
  // are windowed as 80.
  check_windows(std::min(a.size, b.size), window, step);
  check_rule(rule);
  return each_window(std::min(a.size, b.size), window, step, options,
                     [&](std::size_t start, const RqaOptions& inner) {
                       // Both ranges begin at the same start, so the windows move along the main
                       // diagonal of the cross plot. The default options have theiler 1, which
                       // leaves out the cells that compare vectors of equal index; pass theiler 0
                       // to count them. Differing dimensions are reported by cross_rqa, from
                       // within a window.
                       return cross_rqa(vector_range(a, start, window),
                                        vector_range(b, start, window), rule, inner);
                     });
}

std::vector<WindowMeasures> windowed_joint_rqa(const PhaseSpace& a, const RecurrenceRule& rule_a,
                                               const PhaseSpace& b, const RecurrenceRule& rule_b,
                                               std::size_t window, std::size_t step,
                                               const RqaOptions& options) {
  // Has to be tested here: joint_rqa compares the sizes of the two ranges it is given, and those
  // both hold `window` vectors however long the series are.
  if (a.size != b.size) {
    throw std::invalid_argument("b has " + std::to_string(b.size) + " vectors, a has " +
                                std::to_string(a.size));
  }
  check_windows(a.size, window, step);
  check_rule(rule_a);
  check_rule(rule_b);
  return each_window(a.size, window, step, options,
                     [&](std::size_t start, const RqaOptions& inner) {
                       return joint_rqa(vector_range(a, start, window), rule_a,
                                        vector_range(b, start, window), rule_b, inner);
                     });
}

std::vector<WindowMeasures> windowed_rqa_excluding(const PhaseSpace& space,
                                                   std::span<const std::uint8_t> excluded,
                                                   const RecurrenceRule& rule, std::size_t window,
                                                   std::size_t step, const RqaOptions& options) {
  check_windows(space.size, window, step);
  check_rule(rule);
  check_flags(space.size, excluded);
  // Without flags the plain table is the answer, and the subspan below needs one flag per vector.
  if (excluded.empty()) return windowed_rqa(space, rule, window, step, options);
  return each_window(space.size, window, step, options,
                     [&](std::size_t start, const RqaOptions& inner) {
                       return rqa_excluding(vector_range(space, start, window),
                                            excluded.subspan(start, window), rule, inner);
                     });
}

}  // namespace rpcover
