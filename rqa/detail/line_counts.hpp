#pragma once

// The integer counts a quantification gathers (recurrent cells and the three line
// histograms), the run summaries that join lines across pieces of work, and the measures
// drawn from finished counts.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "rqa/rqa_measures.hpp"

namespace rpcover::detail {

// Counts of line lengths: dense for short lines, a map for the rare long ones. Length 0 may be
// added and is discarded (neither counts nor entries report it), so that a caller can count a
// line that is not there without a branch.
class LineHistogram {
 public:
  static constexpr std::size_t kDense = 2048;
  // add_short's lengths and banks.
  static constexpr std::size_t kShort = 64, kBanks = 4;

  LineHistogram() : dense_(kDense + kBanks * kShort, 0) {}

  void add(std::uint64_t length, std::uint64_t count = 1) {
    if (length < kDense) [[likely]] {
      dense_[length] += count;
    } else {
      sparse_[length] += count;
    }
  }

  // Adds one line of a length below kShort to bank `bank` (taken modulo kBanks). A caller
  // adding many lines of one length in a row (most of a dense plot's lines have length 1)
  // cycles through the banks, so that no add waits for the one before it to be stored.
  void add_short(std::uint64_t length, std::uint32_t bank) {
    ++dense_[kDense + (bank % kBanks) * kShort + length];
  }

  // Adds every count of `other`.
  void add(const LineHistogram& other);

  // Returns the counts indexed by length, up to the longest line (at least entry 0).
  std::vector<std::uint64_t> counts() const;

  // Returns the (length, count) pairs with a count above 0, by increasing length.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> entries() const;

 private:
  // Returns the count of length l < kDense, over all banks.
  std::uint64_t dense_count(std::size_t l) const;

  std::vector<std::uint64_t> dense_;  // by length below kDense, then the banks of add_short
  std::map<std::uint64_t, std::uint64_t> sparse_;
};

struct LineCounts {
  std::uint64_t recurrent = 0;
  LineHistogram diagonal, vertical, white;
  // Set on finished counts only (see finish): by distance k = |j - i| from the main diagonal,
  // the recurrent cells and all cells of the diagonals at that distance outside the window.
  std::vector<std::uint64_t> distance_recurrent, distance_cells;

  void add(const LineCounts& other) {
    recurrent += other.recurrent;
    diagonal.add(other.diagonal);
    vertical.add(other.vertical);
    white.add(other.white);
  }
};

// A stretch of a column seen so far: its length, the recurrent and non-recurrent runs at its
// two ends (a run at an end may continue into the neighbouring stretch). A stretch entirely
// recurrent has top_rec == len; one without a recurrent cell has top_white == len.
struct ColumnRun {
  std::uint32_t len = 0;
  std::uint32_t top_rec = 0, bottom_rec = 0;
  std::uint32_t top_white = 0, bottom_white = 0;
};

// Appends stretch `b` (the cells right after `a`) to `a`. The runs closed where they meet,
// with a recurrent cell or a colour change on both sides, go to `out`: recurrent ones as
// vertical lines, non-recurrent ones between two recurrent cells as white lines.
inline void append(ColumnRun& a, const ColumnRun& b, LineCounts& out) {
  if (b.len == 0) return;
  if (a.len == 0) {
    a = b;
    return;
  }
  const bool a_rec = a.top_rec == a.len, b_rec = b.top_rec == b.len;
  const bool a_white = a.top_white == a.len, b_white = b.top_white == b.len;
  if (!a_rec && !b_rec && a.bottom_rec + b.top_rec > 0) out.vertical.add(a.bottom_rec + b.top_rec);
  if (!a_white && !b_white && a.bottom_white + b.top_white > 0) {
    out.white.add(a.bottom_white + b.top_white);
  }
  ColumnRun r;
  r.len = a.len + b.len;
  r.top_rec = a_rec ? a.len + b.top_rec : a.top_rec;
  r.bottom_rec = b_rec ? b.len + a.bottom_rec : b.bottom_rec;
  r.top_white = a_white ? a.len + b.top_white : a.top_white;
  r.bottom_white = b_white ? b.len + a.bottom_white : b.bottom_white;
  a = r;
}

// Counts the end runs of a finished column stretch. A recurrent run at an end is a line up
// to the border; a non-recurrent one counts as a white line only where that end meets the
// Theiler window (`top_window`, `bottom_window`), whose cells count as recurrent there.
void finish_column(const ColumnRun& run, bool top_window, bool bottom_window, LineCounts& out);

// A stretch of a diagonal: its length and the recurrent runs at its two ends.
struct DiagonalRun {
  std::uint32_t len = 0, top = 0, bottom = 0;
};

// Appends `b` to `a`; a line closed where they meet is counted `weight` times.
inline void append(DiagonalRun& a, const DiagonalRun& b, std::uint64_t weight, LineCounts& out) {
  if (b.len == 0) return;
  if (a.len == 0) {
    a = b;
    return;
  }
  const bool a_full = a.top == a.len, b_full = b.top == b.len;
  if (!a_full && !b_full && a.bottom + b.top > 0) out.diagonal.add(a.bottom + b.top, weight);
  DiagonalRun r;
  r.len = a.len + b.len;
  r.top = a_full ? a.len + b.top : a.top;
  r.bottom = b_full ? b.len + a.bottom : b.bottom;
  a = r;
}

// Counts the end runs of a finished diagonal, `weight` times each.
void finish_diagonal(const DiagonalRun& run, std::uint64_t weight, LineCounts& out);

// Returns the measures of finished counts of a plot of n vectors with `cells` cells outside
// the Theiler window. The counts by distance are moved into the measures.
RqaMeasures measures_from_counts(LineCounts counts, std::size_t n, std::uint64_t cells,
                                 std::size_t lmin, std::size_t vmin);

}  // namespace rpcover::detail
