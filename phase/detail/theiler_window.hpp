#pragma once

// The cells of a plot outside the Theiler window, counted in closed form.

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace rpcover::detail {

// Returns the cells (i, j) with i < rows, j < cols and j - i >= gap: row i holds
// max(0, cols - gap - i) of them. 0 when gap >= cols.
inline std::uint64_t cells_above_gap(std::uint64_t rows, std::uint64_t cols, std::uint64_t gap) {
  if (gap >= cols) return 0;
  const std::uint64_t m = cols - gap;
  const std::uint64_t r = std::min(rows, m);
  return r * m - r * (r - 1) / 2;
}

// Returns the cells of a rows x cols plot outside the Theiler window, those with
// |i - j| >= theiler: every cell for a window of 0.
inline std::uint64_t window_cells(std::uint64_t rows, std::uint64_t cols, std::uint64_t theiler) {
  if (theiler == 0) return rows * cols;
  return cells_above_gap(rows, cols, theiler) + cells_above_gap(cols, rows, theiler);
}

// Returns the least j - i of a column's stretch above the window: the window, at least 1 in a
// symmetric plot.
inline std::size_t window_gap(bool symmetric, std::size_t theiler) {
  return symmetric ? std::max<std::size_t>(theiler, 1) : theiler;
}

}  // namespace rpcover::detail
