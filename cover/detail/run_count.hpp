#pragma once

// The error count of a trial from the runs its columns take in an order of the rows (the sorted
// order of a one-dimensional phase space, the k-d tree's of several coordinates), without
// setting a bit.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "phase/column_kernel.hpp"
#include "phase/recurrence_rule.hpp"

namespace rpcover::detail {

// The most inputs run_error_count takes: a row's pattern is one word.
inline constexpr std::size_t kRunCountInputs = 64;

// A run end: at `position` the bits of `inputs` and, with `target`, the target flip.
struct RunEnd {
  std::size_t position;
  std::uint64_t inputs;
  bool target;
};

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

// Returns the error count of a trial whose columns are given as runs of some order of the N = n
// rows: `ends` holds both ends of every run (input q's with bit q of `inputs` set, the target's
// with `target`), in any order (it is sorted here), runs of one column neither overlapping nor
// touching, and `tail` the positions of rows 8 * (n / 8) .. n - 1 in that order. The count is
// run_error_count's, stretch by stretch: O(E log E) for E ends. At most kRunCountInputs inputs;
// the caller handles a target among the inputs (count 0).
std::int64_t ends_error_count(std::vector<RunEnd>& ends, std::size_t n,
                              std::span<const std::size_t> tail);

}  // namespace rpcover::detail
