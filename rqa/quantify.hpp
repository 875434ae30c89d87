#pragma once

// Recurrence quantification of recurrence, cross and joint plots, computed block by block
// without ever storing the N x N plot.

#include <span>
#include <vector>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "rqa/rqa_measures.hpp"
#include "rqa/rqa_options.hpp"

namespace rpcover {

// Returns the measures of the recurrence plot of `space` under `rule`. Throws
// std::invalid_argument naming the parameter for an empty space, an eps that is not finite and
// above 0, lmin or vmin of 0, and negative threads. The result is the same, bit for bit, for
// every thread count; options.progress is called after each strip of 64 rows.
RqaMeasures rqa(const PhaseSpace& space, const RecurrenceRule& rule,
                const RqaOptions& options = {});

// Returns the measures of the cross plot: cell (i, j) compares vector i of `a` with vector j
// of `b`; all diagonals count unless options.theiler says otherwise (pass theiler = 0 for the
// usual cross-plot convention). Both spaces must have the same dimension; their sizes may
// differ (the plot has a.size rows and b.size columns, measures.n = a.size).
RqaMeasures cross_rqa(const PhaseSpace& a, const PhaseSpace& b, const RecurrenceRule& rule,
                      const RqaOptions& options);

// Returns the measures of the joint plot: the AND of the recurrence plots of `a` under
// rule_a and of `b` under rule_b (same number of vectors).
RqaMeasures joint_rqa(const PhaseSpace& a, const RecurrenceRule& rule_a, const PhaseSpace& b,
                      const RecurrenceRule& rule_b, const RqaOptions& options = {});

// Returns the measures for every eps of `eps` (same norm and comparison as `rule`; rule.eps
// is not used), computing every cell's distance once; each result equals rqa() with that eps.
// The state of the sweep grows with the number of thresholds. Throws std::invalid_argument
// naming "eps_in" for a corridor rule (a sweep of the outer edge is not offered).
std::vector<RqaMeasures> rqa_thresholds(const PhaseSpace& space, const RecurrenceRule& rule,
                                        std::span<const double> eps,
                                        const RqaOptions& options = {});

}  // namespace rpcover
