#pragma once

// Recurrence quantification of a plot some of whose vectors are left out, such as those built
// from a missing sample.

#include <cstdint>
#include <span>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "rqa/rqa_measures.hpp"
#include "rqa/rqa_options.hpp"

namespace rpcover {

// Returns the measures of the recurrence plot of `space` under `rule` with every cell (i, j)
// of an excluded vector (excluded[i] or excluded[j] set, one flag per vector) left out:
// - such a cell is never recurrent and is in no denominator: RR, the diagonals' rates and
//   TREND count only the cells of two kept vectors outside the Theiler window;
// - diagonal and vertical lines break at it (a line ending there counts at its length, as
//   at the plot's border);
// - a white vertical line may end at it: in a kept column the cells of excluded rows bound
//   the white runs as the window's cells do; an excluded column holds no white line.
// measures.n stays the plot's size; measures.excluded counts the flags set. With no flag set
// the result is rqa()'s, bit for bit; otherwise the plot is swept twice (once with those
// cells cleared, once with them set), so it costs about twice rqa(), in O(N) memory. Throws
// as rqa(), and naming "excluded" when it holds another number of flags than vectors.
RqaMeasures rqa_excluding(const PhaseSpace& space, std::span<const std::uint8_t> excluded,
                          const RecurrenceRule& rule, const RqaOptions& options = {});

}  // namespace rpcover
