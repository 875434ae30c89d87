#pragma once

// The error count of a trial on a one-dimensional phase space, from the runs its columns take in
// the sorted order, without setting a bit.

#include <cstddef>
#include <cstdint>
#include <span>

#include "phase/column_kernel.hpp"
#include "phase/recurrence_rule.hpp"

namespace rpcover::detail {

// The most inputs run_error_count takes: a row's pattern is one word.
inline constexpr std::size_t kRunCountInputs = 64;

// Returns the error count of search_error_count on the plot of the space `sorted` was built on
// (N = n vectors) for the given inputs and target: the packed rows (those below 8 * (n / 8))
// that are false in the target but share their input pattern with some true target row. Every
// column is a run of the sorted order, so the ends of the k + 1 runs cut the sorted positions
// into at most 2k + 3 stretches on which every column, and so the pattern and the target, are
// constant: the count is the sum of the false stretches whose pattern some true stretch has,
// each less the unpacked rows in it. `tail` holds the sorted positions of rows 8 * (n / 8) ..
// n - 1. O(k log N + k log k). inputs.size() <= kRunCountInputs; indices are not checked; a
// target among the inputs counts 0, as any target equal to an input column does.
std::int64_t run_error_count(const SortedColumns& sorted, std::size_t n, const RecurrenceRule& rule,
                             std::span<const int> inputs, int target,
                             std::span<const std::size_t> tail);

}  // namespace rpcover::detail
