#pragma once

// The sweep behind every quantification. A plot is cut into strips of 64 rows (the work
// units) and each strip into tiles of 64 x 64 cells, computed on demand as column words and
// never stored beyond the tile. Lines are followed with bit operations: columns through the
// column words, diagonals through the rising and falling edges between neighbouring words,
// and (in a symmetric plot, where only the upper triangle is computed) the lower half of
// every column as the row of the same index. What crosses the edge of the swept strips is
// kept as run summaries, so that sweeps of consecutive strip ranges merge exactly.
//
// A thread sweeps a band of 8 strips block by block (8 x 8 tiles, 512 x 512 cells), so that
// the line state of a block stays in the caches while the band's strips pass it. Threads share
// one sweep: band r + 1 follows band r block by block (a wavefront), so memory stays O(N)
// whatever the thread count, the state moves between threads once per block, and every run is
// updated in the same order as on one thread. Where memory allows, the threads rather sweep
// separate ranges, which never wait on each other; a thread whose range is done helps another.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "phase/detail/theiler_window.hpp"
#include "rqa/detail/line_counts.hpp"
#include "toolbox/progress.hpp"

namespace rpcover::detail {

inline constexpr std::size_t kStrip = 64;

// The cells of a plot: rows x cols, less those with |i - j| < theiler. A symmetric plot
// (recurrence or joint) is square and only its upper triangle j - i >= theiler is computed.
struct PlotShape {
  std::size_t rows = 0, cols = 0;
  bool symmetric = false;
  std::size_t theiler = 0;
};

// Returns the cells of the whole plot outside the Theiler window.
inline std::uint64_t window_cells(const PlotShape& shape) {
  return window_cells(shape.rows, shape.cols, shape.theiler);
}

// Returns the number of strips of the plot.
inline std::size_t strip_count(const PlotShape& shape) {
  return (shape.rows + kStrip - 1) / kStrip;
}

// Computes tiles for the sweep: for each of thresholds() plots, 64 column words of the tile
// of rows [i0, i0 + nr) and columns [j0, j0 + nc) (set q at words + 64 q; bit b of word p for
// cell (i0 + b, j0 + p)). Cells outside the plot or inside the window may hold anything: the
// sweep masks them. A source may set empty[q] (one flag per threshold, all 0 on entry) where
// it knows the tile of threshold q to have no recurrent cell; the words of q are then taken
// as 0 and need not be written. `scratch` holds 64 x 64 doubles for the source's use.
class TileSource {
 public:
  virtual ~TileSource() = default;
  virtual std::size_t thresholds() const = 0;
  virtual void fill(std::size_t i0, std::size_t nr, std::size_t j0, std::size_t nc,
                    std::uint64_t* words, double* scratch, std::uint8_t* empty) const = 0;
};

// The counts of a range of strips of one plot: the lines closed inside it and the runs at the
// range's edges of every column stretch and diagonal, still open to the neighbours.
struct SweepCounts {
  LineCounts counts;
  std::vector<ColumnRun> upper;  // per column: the stretch above the window (all of it at w = 0)
  std::vector<ColumnRun> lower;  // per column, non-symmetric plots with w > 0: below the window
  std::vector<DiagonalRun> diagonals;  // by diagonal index (see diagonal_offset)
  // By diagonal index: the recurrent cells of the diagonal within the range (in a symmetric
  // plot each diagonal k > 0 once, without its mirror image).
  std::vector<std::uint64_t> diagonal_cells;
};

// Returns the index of diagonal k = 0 (diagonal k = j - i has index k + offset).
inline std::size_t diagonal_offset(const PlotShape& shape) {
  return shape.symmetric ? 0 : shape.rows - 1;
}

// Memory the threads of one sweep may spend on separate states (see sweep).
inline constexpr std::size_t kSweepStateBudget = std::size_t{32} << 20;

// Returns the bytes of the state of one sweep of the plot with `thresholds` thresholds.
std::size_t sweep_state_bytes(const PlotShape& shape, std::size_t thresholds);

// Sweeps strips [begin, end) of the plot for every threshold of `source`. Calls `progress`
// after each band of strips (with strips done, strips; the last call has strips done equal
// to strips); throws Cancelled when it returns false. The threads split the strips into as
// many consecutive ranges as states of the plot fit in `state_budget` bytes (at most one per
// thread), each with its share of the threads and cells in proportion, and sweep each range
// as a wavefront, its state built by its first thread (a thread whose range is done joins the
// one with the most blocks in bands not yet started); neighbouring ranges are joined as they
// end. The result is the same for every split and thread count.
std::vector<SweepCounts> sweep(const PlotShape& shape, const TileSource& source, std::size_t begin,
                               std::size_t end, int threads, const ProgressCallback& progress,
                               std::size_t state_budget = kSweepStateBudget);

// Joins the counts of the range right after `first` into `first`.
void merge(SweepCounts& first, const SweepCounts& second, const PlotShape& shape);

// Returns the finished counts of a sweep of all strips: the runs at the plot's borders and at
// the Theiler window are counted as lines.
LineCounts finish(const SweepCounts& all, const PlotShape& shape);

// The same, releasing the memory of `all` as it is read (it is left empty).
LineCounts finish(SweepCounts&& all, const PlotShape& shape);

}  // namespace rpcover::detail
