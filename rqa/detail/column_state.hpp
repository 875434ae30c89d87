#pragma once

// A column stretch in a sweep in progress, followed through the rising and falling edges of its
// words. Only the open run's start and the end of the last closed run are kept, so that the
// white rows between two recurrent cells are never visited (they count when the next run
// starts, or at the end), a word of a run in progress costs nothing, and a word holding runs
// costs a couple of bit counts and histogram adds per run.

#include <bit>
#include <cstdint>
#include <limits>

#include "rqa/detail/line_counts.hpp"

namespace rpcover::detail {

inline constexpr std::uint32_t kNoRow = std::numeric_limits<std::uint32_t>::max();

// A column stretch from a row `first` kept by its owner, its rows appended in order.
struct ColumnState {
  std::uint32_t run_start = kNoRow;  // first row of the open recurrent run, or kNoRow
  std::uint32_t last_fall = 0;       // the row after the last closed run (once one is)
  std::uint32_t first_rec = kNoRow;  // the first recurrent row, or kNoRow
  std::uint32_t top_rec = 0;         // the run starting at `first`, once closed
};

// Takes the edges of a stretch in order, `edges` bit b for row base + b: each one opens a run
// when none is open and closes the open one otherwise. A closed run that started at `first`
// is kept as the top run, a white run before the first recurrent row is not counted; the
// others go to `out`.
inline void column_edges(ColumnState& c, std::uint64_t edges, std::uint32_t base,
                         std::uint32_t first, LineCounts& out) {
  for (; edges; edges &= edges - 1) {
    const std::uint32_t row = base + static_cast<std::uint32_t>(std::countr_zero(edges));
    if (c.run_start != kNoRow) {
      if (c.run_start == first) {
        c.top_rec = row - first;
      } else {
        out.vertical.add(row - c.run_start);
      }
      c.last_fall = row;
      c.run_start = kNoRow;
    } else {
      if (c.first_rec == kNoRow) {
        c.first_rec = row;
      } else {
        out.white.add(row - c.last_fall);
      }
      c.run_start = row;
    }
  }
}

// Appends the next rows of the stretch, base to base + len - 1: their cells are the low bits of
// `bits`, `valid` holds the low len bits (1 <= len <= 64) and `bits` nothing above them. The
// runs closed by them go to `out` as in column_edges.
inline void column_word(ColumnState& c, std::uint64_t bits, std::uint32_t base, std::uint64_t valid,
                        std::uint32_t first, LineCounts& out) {
  const bool open = c.run_start != kNoRow;
  std::uint64_t edges = (bits ^ ((bits << 1) | std::uint64_t{open})) & valid;
  if (edges == 0) return;
  // A stretch's first run and a run from its first row are told apart once each, off the
  // fast path.
  if (c.first_rec == kNoRow || c.run_start == first) [[unlikely]] {
    column_edges(c, edges, base, first, out);
    return;
  }
  std::uint32_t last = c.last_fall, start = kNoRow;
  if (open) {
    last = base + static_cast<std::uint32_t>(std::countr_zero(edges));
    out.vertical.add(last - c.run_start);
    edges &= edges - 1;
  }
  // One turn a run, without a branch: its rise, then its fall, found past bit 0 (a fall follows
  // its rise) so that the count is 64 where the run stays open past the word. Such a run goes
  // to the discarded length 0 and leaves `last` meaningless until it closes.
  for (std::uint32_t bank = 0; edges; ++bank) {
    const std::uint32_t rise = static_cast<std::uint32_t>(std::countr_zero(edges));
    edges &= edges - 1;
    const std::uint32_t fall =
        static_cast<std::uint32_t>(std::countr_zero((edges >> 1) | (std::uint64_t{1} << 63))) + 1;
    edges &= edges - 1;
    const std::uint32_t closed = (fall >> 6) ^ 1;  // 0 where fall is 64
    out.white.add(base + rise - last);
    out.vertical.add_short((fall - rise) & (0u - closed), bank);
    last = base + fall;
    start = closed ? kNoRow : base + rise;
  }
  c.last_fall = last;
  c.run_start = start;
}

// Returns the stretch of rows [first, end) that `c` followed, as a summary of its end runs
// (all zero where end <= first).
inline ColumnRun column_run(const ColumnState& c, std::uint32_t first, std::uint32_t end) {
  if (end <= first) return {};
  const std::uint32_t len = end - first;
  if (c.first_rec == kNoRow) return {len, 0, 0, len, len};
  const bool open = c.run_start != kNoRow;
  if (open && c.run_start == first) return {len, len, len, 0, 0};
  return {len, c.top_rec, open ? end - c.run_start : 0, c.first_rec - first,
          open ? 0 : end - c.last_fall};
}

// Returns the state that has followed `run` from row `first`: column_run of it over
// [first, first + run.len) gives `run` back.
inline ColumnState column_state(const ColumnRun& run, std::uint32_t first) {
  ColumnState c;
  const std::uint32_t end = first + run.len;
  if (run.len == 0 || run.top_white == run.len) return c;
  c.first_rec = first + run.top_white;
  if (run.top_rec == run.len) {
    c.run_start = first;
    return c;
  }
  c.top_rec = run.top_rec;
  if (run.bottom_rec > 0) {
    c.run_start = end - run.bottom_rec;
  } else {
    c.last_fall = end - run.bottom_white;
  }
  return c;
}

}  // namespace rpcover::detail
