/*
 * Counts a trial's errors by sweeping the sorted run ends instead of visiting rows. Both entry
 * points sort their ends and pass them to count_stretches, which gathers the patterns of true
 * stretches and then sums the false stretches matching one of them.
 */
#include "cover/detail/run_count.hpp"

#include <algorithm>
#include <array>

namespace rpcover::detail {

namespace {

// A stretch of positions with one pattern and one target value.
struct Stretch {
  std::uint64_t pattern;
  std::size_t rows;  // packed rows in it
};

bool earlier(const RunEnd& a, const RunEnd& b) { return a.position < b.position; }

// Returns the error count of the stretches that the run ends `ends` (ascending by position)
// cut positions 0 .. n - 1 into, the packed rows of a stretch being its positions less those in
// `tail`. `true_patterns` and `false_stretches` hold ends.size() + 1 entries each.
std::int64_t count_stretches(std::span<const RunEnd> ends, std::size_t n,
                             std::span<const std::size_t> tail,
                             std::span<std::uint64_t> true_patterns,
                             std::span<Stretch> false_stretches) {
  // With tail positions 2 and 7, position 5 has 5 - 1 = 4 packed rows below it.
  auto packed_below = [&](std::size_t position) {
    std::size_t rows = position;
    for (std::size_t p : tail) rows -= p < position;
    return rows;
  };
  std::size_t trues = 0;
  std::size_t falses = 0;
  std::uint64_t pattern = 0;
  bool truth = false;
  std::size_t start = 0;
  auto close = [&](std::size_t end) {
    const std::size_t rows = packed_below(end) - packed_below(start);
    // A stretch holding only tail rows is dropped, so a true one cannot lend its pattern to false
    // stretches.
    if (rows == 0) return;
    if (truth) {
      true_patterns[trues++] = pattern;
    } else {
      false_stretches[falses++] = {pattern, rows};
    }
  };
  for (const RunEnd& end : ends) {
    // Ends at one position all flip before the next stretch closes, whatever their order after
    // sorting. An empty run flips its bit twice there and leaves no trace.
    if (end.position > start) {
      close(end.position);
      start = end.position;
    }
    pattern ^= end.inputs;
    truth ^= end.target;
  }
  close(n);

  const auto true_end = true_patterns.begin() + static_cast<std::ptrdiff_t>(trues);
  std::sort(true_patterns.begin(), true_end);
  // With n = 16, no tail, one input run 2 .. 5 and target run 3 .. 4, the true pattern is 1. The
  // false stretches at 2 and 5 share it and give 2 errors; those with pattern 0 give none.
  std::int64_t errors = 0;
  for (std::size_t s = 0; s < falses; ++s) {
    if (std::binary_search(true_patterns.begin(), true_end, false_stretches[s].pattern)) {
      errors += static_cast<std::int64_t>(false_stretches[s].rows);
    }
  }
  return errors;
}

}  // namespace

std::int64_t run_error_count(const SortedColumns& sorted, std::size_t n, const RecurrenceRule& rule,
                             std::span<const int> inputs, int target,
                             std::span<const std::size_t> tail) {
  if (std::find(inputs.begin(), inputs.end(), target) != inputs.end()) return 0;
  std::array<RunEnd, 2 * kRunCountInputs + 2> ends;
  std::size_t count = 0;
  for (std::size_t q = 0; q < inputs.size(); ++q) {
    const SortedColumns::Run run = sorted.run(static_cast<std::size_t>(inputs[q]), rule);
    ends[count++] = {run.first, std::uint64_t{1} << q, false};
    ends[count++] = {run.last, std::uint64_t{1} << q, false};
  }
  const SortedColumns::Run run = sorted.run(static_cast<std::size_t>(target), rule);
  ends[count++] = {run.first, 0, true};
  ends[count++] = {run.last, 0, true};
  std::sort(ends.begin(), ends.begin() + static_cast<std::ptrdiff_t>(count), earlier);
  // E ends cut the positions into at most E + 1 stretches, hence one entry more than ends.
  std::array<std::uint64_t, 2 * kRunCountInputs + 3> true_patterns;
  std::array<Stretch, 2 * kRunCountInputs + 3> false_stretches;
  return count_stretches(std::span(ends).first(count), n, tail, true_patterns, false_stretches);
}

// Here a column may have several runs, so the buffers are sized from the ends given.
std::int64_t ends_error_count(std::vector<RunEnd>& ends, std::size_t n,
                              std::span<const std::size_t> tail) {
  std::sort(ends.begin(), ends.end(), earlier);
  std::vector<std::uint64_t> true_patterns(ends.size() + 1);
  std::vector<Stretch> false_stretches(ends.size() + 1);
  return count_stretches(ends, n, tail, true_patterns, false_stretches);
}

}  // namespace rpcover::detail
