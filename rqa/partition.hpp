#pragma once

// The quantification split into independent pieces of work whose partial counts merge exactly,
// for callers that spread one plot over processes (the threads of one call use the same
// pieces). A plot's work is a sequence of units 0 .. rqa_work_units() - 1; any split of it into
// consecutive ranges, counted separately and merged in order, gives the same result, bit for
// bit, as rqa() itself.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "rqa/rqa_measures.hpp"
#include "rqa/rqa_options.hpp"

namespace rpcover {

// The integer counts of a range of work units, with what is needed to join lines that cross
// into the neighbouring ranges. Plain data: `words` can be sent between processes as is and
// wrapped again on the other side. Its size is O(n) whatever the range: 6 words per vector (3 for
// its column, 3 for its diagonal) beside the line histograms.
struct RqaPartial {
  std::vector<std::uint64_t> words;
};

// Returns the number of work units of the plot of `n` vectors: one per strip of 64 rows.
std::size_t rqa_work_units(std::size_t n, const RqaOptions& options);

// Returns the cost (cells) of units [0, unit) so callers can balance ranges: the cells of the
// upper triangle j - i >= theiler in the first unit * 64 rows (the rows shorten down the plot);
// non-decreasing, cost(0) = 0.
std::uint64_t rqa_work_cost(std::size_t n, std::size_t unit, const RqaOptions& options);

// Returns the counts of units [begin, end) of the recurrence plot of `space` (on
// options.threads threads). Throws std::invalid_argument as rqa() does, and naming "end" or
// "begin" for a range outside the units.
RqaPartial rqa_partial(const PhaseSpace& space, const RecurrenceRule& rule, std::size_t begin,
                       std::size_t end, const RqaOptions& options);

// Returns the counts of units [begin, end) of the plot of `space` with the cells of the vectors
// flagged in `excluded` left out (one flag per vector; see rqa_excluding): both of its sweeps,
// so about twice the work of rqa_partial(), and twice its words. With no flag set, returns
// rqa_partial(). Throws as rqa_partial(), and naming "excluded" for another number of flags.
// Partials of one plot merge only with partials of the same flags (their number is checked).
RqaPartial rqa_partial_excluding(const PhaseSpace& space, std::span<const std::uint8_t> excluded,
                                 const RecurrenceRule& rule, std::size_t begin, std::size_t end,
                                 const RqaOptions& options);

// Returns the counts of `first` joined with those of `second`, the range right after it.
// Throws std::invalid_argument for words that are no partial, partials of different plots
// (size or Theiler window) or ranges that do not meet.
RqaPartial merge_partials(const RqaPartial& first, const RqaPartial& second);

// Returns the measures of the counts of all units (lmin, vmin and theiler from `options`,
// which must match the partials'); throws std::invalid_argument otherwise. For the partials of
// rqa_partial_excluding() these are rqa_excluding()'s measures, bit for bit.
RqaMeasures finish_partial(const RqaPartial& all, std::size_t n, const RqaOptions& options);

}  // namespace rpcover
