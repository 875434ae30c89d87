#pragma once

// Measures of sliding windows over a long plot.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "phase/threshold.hpp"
#include "rqa/rqa_measures.hpp"
#include "rqa/rqa_options.hpp"

namespace rpcover {

// One row of a windowed table: the window of vectors [start, start + window).
struct WindowMeasures {
  std::size_t start = 0;
  RqaMeasures measures;
  // The window's own threshold (see windowed_rate_rqa); eps 0 and rate 0 in the tables whose
  // windows share one eps.
  ResolvedThreshold threshold;
};

// Returns the measures of the sub-plot of every window of `window` consecutive vectors,
// the first starting at 0 and each next one `step` further, as long as it fits. Throws
// std::invalid_argument naming "window" or "step" when either is 0 or the window is longer
// than the series. options.progress counts the finished windows; it is also called (with the
// count so far) while a window is measured, so a cancel stops a long window too.
std::vector<WindowMeasures> windowed_rqa(const PhaseSpace& space, const RecurrenceRule& rule,
                                         std::size_t window, std::size_t step,
                                         const RqaOptions& options = {});

// Returns the measures of every window (as windowed_rqa), each window under its own eps: the
// one whose rate in that window's plot, outside options.theiler, is the achievable rate nearest
// `rate` (see ThresholdMode). Each row's threshold holds that eps and the rate it achieves.
// Throws as windowed_rqa, and naming "rate" for a rate outside (0, 1] or a window without
// cells outside the Theiler window.
std::vector<WindowMeasures> windowed_rate_rqa(const PhaseSpace& space, Norm norm,
                                              Comparison comparison, double rate,
                                              std::size_t window, std::size_t step,
                                              const RqaOptions& options = {});

// Returns the cross measures (see cross_rqa) of every window: the sub-plot of vectors
// [start, start + window) of `a` against the same vectors of `b`, the windows running over the
// vectors both series hold (the shorter one's). Throws as windowed_rqa and cross_rqa.
std::vector<WindowMeasures> windowed_cross_rqa(const PhaseSpace& a, const PhaseSpace& b,
                                               const RecurrenceRule& rule, std::size_t window,
                                               std::size_t step, const RqaOptions& options = {});

// Returns the joint measures (see joint_rqa) of every window of the two series, which must
// hold the same number of vectors. Throws as windowed_rqa and joint_rqa.
std::vector<WindowMeasures> windowed_joint_rqa(const PhaseSpace& a, const RecurrenceRule& rule_a,
                                               const PhaseSpace& b, const RecurrenceRule& rule_b,
                                               std::size_t window, std::size_t step,
                                               const RqaOptions& options = {});

// Returns the measures of every window (as windowed_rqa) with the vectors flagged in `excluded`
// (one flag per vector of the space) left out of every cell, as rqa_excluding does within each
// window's plot: each window's denominators count its own kept cells, and its excluded count
// its own flags. Throws as windowed_rqa and rqa_excluding.
std::vector<WindowMeasures> windowed_rqa_excluding(const PhaseSpace& space,
                                                   std::span<const std::uint8_t> excluded,
                                                   const RecurrenceRule& rule, std::size_t window,
                                                   std::size_t step,
                                                   const RqaOptions& options = {});

// Returns windowed_rate_rqa's table with the flagged vectors left out: each window's eps gives
// the rate nearest `rate` among the window's kept cells (see resolve_threshold_excluding).
// Throws as windowed_rate_rqa and rqa_excluding.
std::vector<WindowMeasures> windowed_rate_rqa_excluding(const PhaseSpace& space,
                                                        std::span<const std::uint8_t> excluded,
                                                        Norm norm, Comparison comparison,
                                                        double rate, std::size_t window,
                                                        std::size_t step,
                                                        const RqaOptions& options = {});

}  // namespace rpcover
