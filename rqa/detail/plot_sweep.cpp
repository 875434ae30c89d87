#include "rqa/detail/plot_sweep.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "phase/detail/theiler_window.hpp"
#include "rqa/detail/column_state.hpp"
#include "rqa/detail/diagonal_counts.hpp"
#include "rqa/detail/tile_sums.hpp"
#include "toolbox/detail/popcount_clones.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover::detail {

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kAll = ~std::uint64_t{0};

// A band of strips is the unit of work of one thread; its tiles are swept in blocks of
// kBandStrips x kBlockTiles tiles (512 x 512 cells), whose line state (some 30 kB a threshold)
// stays in the caches. Threads hand the state on block by block.
constexpr std::size_t kBandStrips = 8, kBlockTiles = 8;

// Returns the bands of strips [begin, end).
std::size_t band_count(std::size_t begin, std::size_t end) {
  return (end - begin + kBandStrips - 1) / kBandStrips;
}

// Frees the memory of v.
template <typename T>
void release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

std::uint64_t low_bits(std::size_t count) {
  return count >= 64 ? kAll : (std::uint64_t{1} << count) - 1;
}

// The rows [lo, hi) of diagonal index d.
struct DiagonalRows {
  std::size_t lo = 0, hi = 0;
};

DiagonalRows diagonal_rows(const PlotShape& shape, std::size_t d) {
  const std::ptrdiff_t k =
      static_cast<std::ptrdiff_t>(d) - static_cast<std::ptrdiff_t>(diagonal_offset(shape));
  const std::ptrdiff_t lo = std::max<std::ptrdiff_t>(0, -k);
  const std::ptrdiff_t hi = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(shape.rows),
                                                     static_cast<std::ptrdiff_t>(shape.cols) - k);
  return {static_cast<std::size_t>(lo), static_cast<std::size_t>(std::max(lo, hi))};
}

std::size_t diagonal_count(const PlotShape& shape) {
  return shape.symmetric ? shape.cols : shape.rows + shape.cols - 1;
}

// A diagonal above the main one stands for its mirror image too.
std::uint64_t diagonal_weight(const PlotShape& shape, std::size_t d) {
  return shape.symmetric && d > 0 ? 2 : 1;
}

// A diagonal in a sweep in progress, its fields side by side so that a run's end reads one
// cache line.
struct DiagonalState {
  std::uint32_t start = kNone;  // first row of its open run, or kNone
  std::uint32_t top = 0;        // the run at the range's top edge, once closed
  std::uint32_t cells = 0;      // the cells of its closed runs (fewer than 2^32 rows)
};

// The per-threshold state of a sweep in progress.
struct SweepState {
  std::vector<ColumnState> upper, lower;   // per column: its stretches above and below the window
  std::vector<DiagonalState> diagonal;     // per diagonal
  std::vector<std::uint64_t> last_row[2];  // per tile: the bottom row of the last strips, by parity
  // Per tile: bit p is set where column p's stretch above (below) the window has a run open at
  // the bottom of the tile's last strip swept, so that a word of the next strip without a
  // recurrent cell is visited only to close it.
  std::vector<std::uint64_t> open_upper, open_lower;
};

// A row of a symmetric strip (the lower half of the column of the same index), followed
// through the edges between neighbouring column words. Its runs alternate, so one mark serves
// both kinds of edge: whether the row is in a recurrent run is the row's bit in the last column
// word swept, and a rising or falling edge closes the white or recurrent run since `mark`.
struct RowState {
  std::uint32_t first = 0;      // first column of the row's stretch (right of the window)
  std::uint32_t mark = 0;       // column of the last edge, `first` before any
  std::uint32_t first_rec = 0;  // first recurrent column, or kNone
  std::uint32_t top_rec = 0;    // the run starting at `first`, once closed
};

// What a band in progress carries from one block to the next. Per lane (threshold q, strip g
// of the band at q * kBandStrips + g): its strip's 64 rows, and the edge words of the strip's
// last tile, which its next tile reads.
struct BandEdge {
  std::vector<RowState> rows;
  std::vector<std::uint64_t> carry_col, carry_row;
};

// What one worker thread keeps for itself.
struct Worker {
  std::vector<LineCounts> counts;    // per threshold
  std::vector<std::uint64_t> words;  // 64 per threshold
  std::vector<std::uint8_t> empty;   // per threshold: the source found the tile empty
  std::vector<double> scratch;
  BandEdge* edge = nullptr;  // of the band whose block it sweeps
};

// A tile in the sweep: tile t of strip s (strip `slot` of its band), rows [i0, i0 + nr) and
// columns [j0, j0 + nc).
struct SweepTile {
  std::size_t s = 0, t = 0, slot = 0;
  std::size_t i0 = 0, nr = 0, j0 = 0, nc = 0;
};

class Sweeper {
 public:
  Sweeper(const PlotShape& shape, const TileSource& source, std::size_t begin, std::size_t end)
      : shape_(shape),
        source_(source),
        begin_(begin),
        end_(end),
        tiles_((shape.cols + 63) / 64),
        states_(source.thresholds()) {
    for (SweepState& s : states_) {
      s.upper.assign(shape.cols, ColumnState{});
      if (!shape.symmetric && shape.theiler > 0) s.lower.assign(shape.cols, ColumnState{});
      s.diagonal.assign(diagonal_count(shape), DiagonalState{});
      s.last_row[0].assign(tiles_, 0);
      s.last_row[1].assign(tiles_, 0);
      s.open_upper.assign(tiles_, 0);
      s.open_lower.assign(tiles_, 0);
    }
  }

  Worker make_worker() const {
    Worker w;
    const std::size_t q = states_.size();
    w.counts.resize(q);
    w.words.assign(64 * q, 0);
    w.empty.assign(q, 0);
    w.scratch.assign(64 * 64, 0.0);
    return w;
  }

  // Returns the bands of the range.
  std::size_t bands() const { return band_count(begin_, end_); }

  // Returns the strips of band r.
  std::size_t band_strips(std::size_t r) const {
    return std::min(kBandStrips, end_ - begin_ - r * kBandStrips);
  }

  // Returns the blocks of a band: every band ends with the last one.
  std::size_t blocks() const { return (tiles_ + kBlockTiles - 1) / kBlockTiles; }

  // Returns the first block of band r (blocks() where it has none).
  std::size_t first_block(std::size_t r) const {
    return std::min(blocks(), first_tile(begin_ + r * kBandStrips) / kBlockTiles);
  }

  // Returns the edge of band r before its first block.
  BandEdge start_band(std::size_t r) const {
    const std::size_t q_count = states_.size();
    BandEdge edge;
    edge.rows.resize(64 * kBandStrips * q_count);
    edge.carry_col.assign(kBandStrips * q_count, 0);
    edge.carry_row.assign(kBandStrips * q_count, 0);
    const std::size_t s_lo = begin_ + r * kBandStrips;
    for (std::size_t g = 0; g < band_strips(r); ++g) {
      for (std::size_t b = 0; b < 64; ++b) {
        const std::uint32_t first =
            static_cast<std::uint32_t>((s_lo + g) * kStrip + b + shape_.theiler);
        const RowState row{first, first, kNone, 0};
        for (std::size_t q = 0; q < q_count; ++q) edge.rows[(q * kBandStrips + g) * 64 + b] = row;
      }
    }
    return edge;
  }

  // Sweeps block c of band r, strip by strip and tile by tile, so that the line state of the
  // block stays in the caches while the band's strips pass it. Run after block c of band r - 1
  // and block c - 1 of band r, every line is updated in the same order as in a sweep of each
  // strip from left to right. Built also for processors with the bit-count instructions
  // (chosen at load time), where the line bookkeeping is much cheaper.
  RPCOVER_BIT_SCAN_CLONES void block(std::size_t r, std::size_t c, BandEdge& edge, Worker& worker) {
    worker.edge = &edge;
    const std::size_t s_lo = begin_ + r * kBandStrips, s_hi = s_lo + band_strips(r);
    const std::size_t q_count = states_.size();
    for (std::size_t s = s_lo; s < s_hi; ++s) {
      const std::size_t t_first = first_tile(s);
      const std::size_t t_end = std::min(tiles_, (c + 1) * kBlockTiles);
      for (std::size_t t = std::max(t_first, c * kBlockTiles); t < t_end; ++t) {
        const std::size_t i0 = s * kStrip, j0 = t * 64;
        const SweepTile at{s,
                           t,
                           s - s_lo,
                           i0,
                           std::min(kStrip, shape_.rows - i0),
                           j0,
                           std::min<std::size_t>(64, shape_.cols - j0)};
        if (t == t_first) {
          // The edge bits left of the first tile: cell (i0 - 1, j0 - 1) of the strip above.
          for (std::size_t q = 0; q < q_count; ++q) {
            const std::size_t lane = q * kBandStrips + at.slot;
            edge.carry_col[lane] = 0;
            edge.carry_row[lane] =
                (s == begin_ || t == 0) ? 0 : states_[q].last_row[(s - 1) & 1][t - 1] >> 63;
          }
        }
        // The later strips of the block find its state in the caches.
        if (s == s_lo) {
          for (std::size_t q = 0; q < q_count; ++q) prefetch(states_[q], at);
        }
        std::fill(worker.empty.begin(), worker.empty.end(), std::uint8_t{0});
        source_.fill(i0, at.nr, j0, at.nc, worker.words.data(), worker.scratch.data(),
                     worker.empty.data());
        for (std::size_t q = 0; q < q_count; ++q) tile(q, at, worker);
      }
    }
  }

  // Counts the rows of band r, finished after its last block.
  void end_band(std::size_t r, BandEdge& edge, Worker& worker) {
    if (!shape_.symmetric) return;
    worker.edge = &edge;
    const std::size_t s_lo = begin_ + r * kBandStrips;
    for (std::size_t g = 0; g < band_strips(r); ++g) finish_rows(s_lo + g, g, worker);
  }

  // Sweeps band r whole.
  void band(std::size_t r, Worker& worker) {
    BandEdge edge = start_band(r);
    for (std::size_t c = first_block(r); c < blocks(); ++c) block(r, c, edge, worker);
    end_band(r, edge, worker);
  }

  // Returns the counts of the finished sweep, releasing each state as it is read, so that the
  // state and the counts are not held in full side by side.
  std::vector<SweepCounts> results(std::vector<Worker>& workers) {
    std::vector<SweepCounts> out(states_.size());
    const std::size_t first_row = begin_ * kStrip;
    const std::size_t end_row = std::min(end_ * kStrip, shape_.rows);
    for (std::size_t q = 0; q < states_.size(); ++q) {
      SweepState& st = states_[q];
      SweepCounts& r = out[q];
      for (Worker& w : workers) r.counts.add(w.counts[q]);
      column_results(st, r);
      r.diagonals.resize(st.diagonal.size());
      r.diagonal_cells.assign(st.diagonal.size(), 0);
      for (std::size_t d = 0; d < st.diagonal.size(); ++d) {
        const DiagonalRows rows = diagonal_rows(shape_, d);
        const std::size_t lo = std::max(first_row, rows.lo);
        const std::size_t hi = std::min(end_row, rows.hi);
        if (hi <= lo) continue;
        DiagonalRun& run = r.diagonals[d];
        run.len = static_cast<std::uint32_t>(hi - lo);
        const DiagonalState& diag = st.diagonal[d];
        const bool open = diag.start != kNone;
        r.diagonal_cells[d] = diag.cells + (open ? hi - diag.start : 0);
        if (open && diag.start == lo) {
          run.top = run.bottom = run.len;
        } else {
          run.top = diag.top;
          run.bottom = open ? static_cast<std::uint32_t>(hi - diag.start) : 0;
        }
      }
      release(st.diagonal);
    }
    return out;
  }

 private:
  // The first tile of strip s.
  std::size_t first_tile(std::size_t s) const {
    return shape_.symmetric ? (s * kStrip + shape_.theiler) / 64 : 0;
  }

  // Counts the rows of strip s (at `slot` of its band) of a symmetric plot, finished.
  void finish_rows(std::size_t s, std::size_t slot, Worker& worker) {
    const std::size_t i0 = s * kStrip, nr = std::min(kStrip, shape_.rows - i0);
    for (std::size_t q = 0; q < states_.size(); ++q) {
      const std::size_t lane = q * kBandStrips + slot;
      // The strip's last column word tells which rows end in a recurrent run.
      const std::uint64_t last_col = worker.edge->carry_col[lane];
      for (std::size_t b = 0; b < nr; ++b) {
        const RowState& row = worker.edge->rows[lane * 64 + b];
        if (row.first >= shape_.cols) continue;
        const ColumnRun run = row_run(row, (last_col >> b) & 1);
        if (shape_.theiler == 0) {
          join_row(states_[q], i0 + b, run, worker.counts[q]);
        } else {
          finish_column(run, true, false, worker.counts[q]);
        }
      }
    }
  }

  void tile(std::size_t q, const SweepTile& at, Worker& worker) {
    SweepState& st = states_[q];
    LineCounts& out = worker.counts[q];
    const std::size_t lane = q * kBandStrips + at.slot;
    const std::size_t s = at.s, t = at.t, nc = at.nc;
    std::uint64_t* col = worker.words.data() + 64 * q;
    const std::uint64_t row_mask = low_bits(at.nr);
    const std::uint64_t prev_row = s == begin_ ? 0 : st.last_row[(s - 1) & 1][t];
    // Nothing enters the tile from the left or from above.
    const bool quiet =
        (worker.edge->carry_col[lane] | worker.edge->carry_row[lane] | prev_row) == 0;
    // Bit p of `occupied`: word p has a recurrent cell; of `bottom`: its last row is recurrent.
    std::uint64_t occupied = 0, bottom = 0;
    if (worker.empty[q]) {
      if (quiet) {
        empty_tile(st, out, at, worker.edge->carry_row[lane]);
        return;
      }
      std::fill(col, col + 64, std::uint64_t{0});
    } else {
      mask(col, at, row_mask);
      // One pass over the words (those past nc are 0 now) for all the tile's sums.
      const TileSums sums = tile_sums_(col);
      const std::uint64_t total = sums.cells;
      occupied = sums.occupied;
      bottom = sums.bottom;
      if (shape_.symmetric) {
        std::uint64_t on_diagonal = 0;
        if (t == s) {
          for (std::size_t p = 0; p < nc; ++p) on_diagonal += (col[p] >> p) & 1;
        }
        out.recurrent += 2 * total - on_diagonal;
      } else {
        out.recurrent += total;
      }
      if (occupied == 0 && quiet) {
        empty_tile(st, out, at, worker.edge->carry_row[lane]);
        return;
      }
    }
    if (shape_.symmetric) {
      lines<true>(st, worker, q, at, row_mask, occupied, prev_row);
    } else {
      lines<false>(st, worker, q, at, row_mask, occupied, prev_row);
    }
    if (at.nr == 64) st.last_row[s & 1][t] = bottom;
    if (clear(at)) {
      clear_columns(st, out, at, col, occupied);
    } else {
      columns(st, out, at, col, occupied);
    }
  }

  // Asks for the line state the tile at (i0, j0) reads (its columns' stretches and the
  // diagonals through it) ahead of its distances, so that the loads overlap with computing
  // them: the state of a long plot lies far outside the caches, and its sparse use in a
  // tile hides it from the processor's own prefetching. Changes no value.
  void prefetch(const SweepState& st, const SweepTile& at) const {
    const std::size_t i0 = at.i0, j0 = at.j0, nc = at.nc;
    constexpr std::size_t kLine = 64;
    const auto ask = [](const void* from, std::size_t bytes) {
      const char* p = static_cast<const char*>(from);
      for (std::size_t k = 0; k < bytes; k += kLine) __builtin_prefetch(p + k, 1);
      __builtin_prefetch(p + bytes - 1, 1);
    };
    ask(st.upper.data() + j0, nc * sizeof(ColumnState));
    const std::size_t centre = j0 + diagonal_offset(shape_);
    const std::size_t lo = centre >= i0 + 63 ? centre - i0 - 63 : 0;
    const std::size_t hi = std::min(st.diagonal.size(), centre + nc > i0 ? centre + nc - i0 : 0);
    if (hi <= lo) return;
    ask(st.diagonal.data() + lo, (hi - lo) * sizeof(DiagonalState));
  }

  // True when every cell of the tile lies above the window (or the plot has no window).
  bool clear(const SweepTile& at) const {
    if (!shape_.symmetric && shape_.theiler == 0) return true;
    const std::size_t gap = window_gap(shape_.symmetric, shape_.theiler);
    return at.j0 + 1 >= at.i0 + gap + at.nr;
  }

  // The end of the rows of column j's stretch above the window within rows before `end_row`.
  std::uint32_t stretch_end(std::size_t j, std::size_t end_row) const {
    if (!shape_.symmetric && shape_.theiler == 0) return static_cast<std::uint32_t>(end_row);
    const std::size_t gap = window_gap(shape_.symmetric, shape_.theiler);
    const std::size_t first_row = begin_ * kStrip;
    return static_cast<std::uint32_t>(j + 1 >= gap ? std::clamp(j + 1 - gap, first_row, end_row)
                                                   : first_row);
  }

  // The first row of the range.
  std::uint32_t range_first_row() const { return static_cast<std::uint32_t>(begin_ * kStrip); }

  // The end of the range's rows.
  std::size_t range_end_row() const { return std::min(end_ * kStrip, shape_.rows); }

  // The first row of column j's stretch below the window (non-symmetric plots with a window).
  std::uint32_t lower_first(std::size_t j) const {
    return static_cast<std::uint32_t>(std::max<std::size_t>(begin_ * kStrip, j + shape_.theiler));
  }

  // The end of column j's stretch above the window in the results. In a symmetric plot without
  // a window, the column of a row of the range goes on with that row (see join_row) to the
  // plot's last column.
  std::uint32_t column_end(std::size_t j) const {
    if (shape_.symmetric && shape_.theiler == 0 && j >= range_first_row() && j < range_end_row()) {
      return static_cast<std::uint32_t>(shape_.cols);
    }
    return stretch_end(j, range_end_row());
  }

  // Appends the stretch of row j of a symmetric plot without a window (the lower half of column
  // j) to column j's stretch, all of whose rows above the diagonal are swept; the state then
  // stands for both, down to column_end(j).
  void join_row(SweepState& st, std::size_t j, const ColumnRun& row, LineCounts& out) const {
    ColumnRun run = column_run(st.upper[j], range_first_row(), stretch_end(j, range_end_row()));
    append(run, row, out);
    st.upper[j] = column_state(run, range_first_row());
  }

  // Moves the column stretches of `st` into `r` as summaries, releasing them as they go.
  void column_results(SweepState& st, SweepCounts& r) const {
    r.upper.resize(st.upper.size());
    for (std::size_t j = 0; j < st.upper.size(); ++j) {
      r.upper[j] = column_run(st.upper[j], range_first_row(), column_end(j));
    }
    release(st.upper);
    r.lower.resize(st.lower.size());
    const std::uint32_t end = static_cast<std::uint32_t>(range_end_row());
    for (std::size_t j = 0; j < st.lower.size(); ++j) {
      r.lower[j] = column_run(st.lower[j], lower_first(j), end);
    }
    release(st.lower);
    release(st.open_upper);
    release(st.open_lower);
  }

  // A tile without a recurrent cell, with none just before it: no line starts or ends here but
  // the column runs open from the strip above, if any.
  void empty_tile(SweepState& st, LineCounts& out, const SweepTile& at,
                  std::uint64_t& carry_row) const {
    carry_row = 0;
    if (at.nr == 64) st.last_row[at.s & 1][at.t] = 0;
    if (clear(at)) {
      clear_columns(st, out, at, zero_words_, 0);
    } else {
      columns(st, out, at, zero_words_, 0);
    }
  }

  // Clears the cells outside the plot and inside the Theiler window.
  void mask(std::uint64_t* col, const SweepTile& at, std::uint64_t row_mask) const {
    const std::size_t w = shape_.theiler;
    const std::size_t i0 = at.i0, nr = at.nr, j0 = at.j0, nc = at.nc;
    const std::size_t i_last = i0 + nr - 1;
    // The window meets the tile where some cell has |i - j| < w.
    const bool near = w > 0 && j0 < i_last + w && (shape_.symmetric || i0 < j0 + nc - 1 + w);
    const bool below = shape_.symmetric && j0 < i_last;  // cells with j < i present
    // Most tiles lie wholly in the plot and off the window: nothing to clear but past nc.
    const bool whole = !near && !below && nr == kStrip;
    for (std::size_t p = 0; p < (whole ? 0 : nc); ++p) {
      std::uint64_t m = row_mask;
      if (near || below) {
        const std::size_t j = j0 + p;
        const std::size_t above =
            j + 1 >= i0 + w + 1 ? std::min<std::size_t>(64, j - w - i0 + 1) : 0;
        if (shape_.symmetric) {
          m &= low_bits(above);
        } else {
          const std::size_t from = j + w > i0 ? std::min<std::size_t>(64, j + w - i0) : 0;
          m &= low_bits(above) | ~low_bits(from);
        }
      }
      col[p] &= m;
    }
    for (std::size_t p = nc; p < 64; ++p) col[p] = 0;
  }

  // Follows the diagonals through the tile (a rising edge opens a run, a falling edge closes
  // it) and, in a symmetric plot, its rows, in one pass over the words where an edge can lie:
  // the recurrent ones, those right after one, and those a diagonal enters from above.
  // `prev_row` is the last row of the strip above.
  template <bool kSymmetric>
  void lines(SweepState& st, Worker& worker, std::size_t q, const SweepTile& at,
             std::uint64_t row_mask, std::uint64_t occupied, std::uint64_t prev_row) const {
    const std::size_t i0 = at.i0, j0 = at.j0, nc = at.nc;
    const std::size_t lane = q * kBandStrips + at.slot;
    LineCounts& out = worker.counts[q];
    const std::uint64_t* col = worker.words.data() + 64 * q;
    RowState* rows = worker.edge->rows.data() + 64 * lane;
    const std::uint64_t shifted_row = (prev_row << 1) | worker.edge->carry_row[lane];
    worker.edge->carry_row[lane] = prev_row >> 63;
    const std::uint64_t carry_col = worker.edge->carry_col[lane];
    DiagonalState* diagonal = st.diagonal.data();
    const std::size_t offset = diagonal_offset(shape_);
    const std::size_t first_row = begin_ * kStrip;
    std::uint64_t active =
        (occupied | (occupied << 1) | shifted_row | std::uint64_t{carry_col != 0}) & low_bits(nc);
    while (active) {
      const std::size_t p = static_cast<std::size_t>(std::countr_zero(active));
      active &= active - 1;
      const std::uint64_t left = p == 0 ? carry_col : col[p - 1];
      const std::uint64_t cur = col[p];
      const std::size_t j = j0 + p;
      if constexpr (kSymmetric) row_edges(rows, static_cast<std::uint32_t>(j), left, cur, out);
      const std::uint64_t before = (left << 1) | ((shifted_row >> p) & 1);
      std::uint64_t fall = before & ~cur & row_mask;
      std::uint64_t rise = cur & ~before;
      // Cell (i0 + b, j) lies on diagonal index through - b (unsigned: through may wrap).
      const std::size_t through = j + offset - i0;
      while (fall) {
        const std::size_t b = static_cast<std::size_t>(std::countr_zero(fall));
        fall &= fall - 1;
        const std::size_t i = i0 + b;
        DiagonalState& diag = diagonal[through - b];
        // The diagonal's first row in the range: in a symmetric plot every diagonal starts
        // above it, in another one diagonal k < 0 starts at row -k.
        const std::size_t lo = kSymmetric ? first_row : std::max(first_row, i > j ? i - j : 0);
        const std::uint32_t len = static_cast<std::uint32_t>(i - diag.start);
        if (diag.start == lo) {
          diag.top = len;
        } else {
          // A symmetric plot's diagonals above the main one stand for their mirror images.
          out.diagonal.add(len, kSymmetric && j != i ? 2 : 1);
        }
        diag.start = kNone;
        diag.cells += len;
      }
      while (rise) {
        const std::size_t b = static_cast<std::size_t>(std::countr_zero(rise));
        rise &= rise - 1;
        diagonal[through - b].start = static_cast<std::uint32_t>(i0 + b);
      }
    }
    worker.edge->carry_col[lane] = col[nc - 1];
  }

  // Appends column j (word `cur`, after word `left`) to the rows of a symmetric strip: each
  // edge closes the run since the row's mark, a recurrent one at a falling edge and a white one
  // at a rising edge. The row's first edges set its top runs instead. A row has at most one
  // edge in a column, so the falls and the rises go in two loops, each with its own histogram.
  static void row_edges(RowState* rows, std::uint32_t j, std::uint64_t left, std::uint64_t cur,
                        LineCounts& out) {
    for (std::uint64_t falls = left & ~cur; falls; falls &= falls - 1) {
      RowState& row = rows[std::countr_zero(falls)];
      // Right after a rise at `first`: the run from the row's first column.
      if (row.mark == row.first) [[unlikely]] {
        row.top_rec = j - row.mark;
      } else {
        out.vertical.add(j - row.mark);
      }
      row.mark = j;
    }
    for (std::uint64_t rises = cur & ~left; rises; rises &= rises - 1) {
      RowState& row = rows[std::countr_zero(rises)];
      // Before any edge: the row's first recurrent column.
      if (row.mark == row.first) [[unlikely]] {
        row.first_rec = j;
      } else {
        out.white.add(j - row.mark);
      }
      row.mark = j;
    }
  }

  // Appends the words of a tile that meets the window to their columns' stretches above and
  // below it. Only the recurrent words (bit p of `occupied` for word p) and those of columns
  // with a run open from the strip above are visited: the others hold white rows, which count
  // once the next run starts (or at the end).
  void columns(SweepState& st, LineCounts& out, const SweepTile& at, const std::uint64_t* col,
               std::uint64_t occupied) const {
    const std::size_t w = shape_.theiler;
    const std::size_t i0 = at.i0, nr = at.nr, j0 = at.j0, t = at.t;
    const std::size_t gap = window_gap(shape_.symmetric, w);
    const bool below = !st.lower.empty();
    std::uint64_t open_upper = 0, open_lower = 0;
    for (std::uint64_t active = occupied | st.open_upper[t] | st.open_lower[t]; active;
         active &= active - 1) {
      const std::size_t p = static_cast<std::size_t>(std::countr_zero(active));
      const std::size_t j = j0 + p;
      if (j >= i0 + gap) {
        const std::uint64_t valid = low_bits(std::min(nr, j - gap - i0 + 1));
        const std::uint64_t bits = col[p] & valid;
        column_word(st.upper[j], bits, static_cast<std::uint32_t>(i0), valid, range_first_row(),
                    out);
        open_upper |= (bits >> 63) << p;
      }
      if (below) {
        const std::size_t from = j + w > i0 ? std::min(nr, j + w - i0) : 0;
        if (from < nr) {
          column_word(st.lower[j], col[p] >> from, static_cast<std::uint32_t>(i0 + from),
                      low_bits(nr - from), lower_first(j), out);
          open_lower |= (col[p] >> 63) << p;
        }
      }
    }
    st.open_upper[t] = open_upper;
    st.open_lower[t] = open_lower;
  }

  // Appends the words of a tile clear of the window to their columns' stretches, visiting only
  // the recurrent words (bit p of `occupied` for word p) and those of columns with a run open
  // from the strip above.
  void clear_columns(SweepState& st, LineCounts& out, const SweepTile& at, const std::uint64_t* col,
                     std::uint64_t occupied) const {
    ColumnState* upper = st.upper.data() + at.j0;
    const std::uint32_t i0 = static_cast<std::uint32_t>(at.i0), first = range_first_row();
    const std::uint64_t valid = low_bits(at.nr);
    std::uint64_t open = 0;
    for (std::uint64_t active = occupied | st.open_upper[at.t]; active; active &= active - 1) {
      const int p = std::countr_zero(active);
      column_word(upper[p], col[p], i0, valid, first, out);
      open |= (col[p] >> 63) << p;
    }
    st.open_upper[at.t] = open;
  }

  // The stretch of a finished row, `open` where it ends in a recurrent run: its two end runs
  // (the runs inside it are counted).
  ColumnRun row_run(const RowState& row, bool open) const {
    const std::uint32_t end = static_cast<std::uint32_t>(shape_.cols);
    const std::uint32_t len = end - row.first;
    if (row.first_rec == kNone) return {len, 0, 0, len, len};
    if (open && row.mark == row.first) return {len, len, len, 0, 0};
    return {len, row.top_rec, open ? end - row.mark : 0, row.first_rec - row.first,
            open ? 0 : end - row.mark};
  }

  const PlotShape shape_;
  const TileSource& source_;
  const std::size_t begin_, end_, tiles_;
  std::vector<SweepState> states_;
  const TileSumsKernel tile_sums_ = best_tile_sums_kernel();
  static constexpr std::uint64_t zero_words_[64] = {};
};

// Hands out the blocks of a range's bands to the threads. Block c of band r is ready once
// block c of band r - 1 is done; a band's blocks run in order, one thread at a time, any
// thread taking the next. A thread takes the ready block of the lowest band in progress, or
// starts the next band, so that a thread held up (by another process, say) holds up only the
// bands below its own while the others find work; one with nothing ready sleeps on a
// condition variable until a block is done. At most `live` bands are in progress, each with
// its edge, so that memory stays bounded. `stop`, shared by the ranges of one sweep, is set when
// any of them fails, and every range then stops after the blocks in progress.
class BlockScheduler {
 public:
  BlockScheduler(Sweeper& sweeper, std::size_t live, const std::function<void(std::size_t)>& done,
                 std::atomic<bool>& stop)
      : sweeper_(sweeper),
        bands_(sweeper.bands()),
        live_(std::max<std::size_t>(live, 1)),
        band_done_(done),
        stop_(stop),
        done_(bands_, 0),
        blocks_from_(bands_ + 1, 0) {
    for (std::size_t r = bands_; r-- > 0;) {
      blocks_from_[r] = blocks_from_[r + 1] + sweeper.blocks() - sweeper.first_block(r);
    }
  }

  // Returns the blocks of the bands not yet started: what a thread joining the range may find
  // to do.
  std::size_t unstarted() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return stopped() ? 0 : blocks_from_[started_];
  }

  // Sweeps blocks until every band is done, or a thread of any range failed. Rethrows what the
  // sweep or `done` throws, after telling the others to stop.
  void run(Worker& worker) {
    std::unique_lock<std::mutex> lock(mutex_);
    Band* band = nullptr;  // the band this thread goes on with
    while (!stopped() && finished_ < bands_) {
      if (band == nullptr) band = pick();
      if (band == nullptr) {
        wake_.wait(lock);
        continue;
      }
      band->claimed = true;
      const std::size_t r = band->r, c = band->next;
      lock.unlock();
      const bool last = c + 1 >= sweeper_.blocks();
      try {
        if (c < sweeper_.blocks()) sweeper_.block(r, c, band->edge, worker);
        if (last) {
          sweeper_.end_band(r, band->edge, worker);
          band_done_(r);
        }
      } catch (...) {
        lock.lock();
        failed_ = true;
        stop_.store(true, std::memory_order_relaxed);
        band = nullptr;
        wake_.notify_all();
        throw;
      }
      lock.lock();
      band->claimed = false;
      band->next = c + 1;
      done_[r] = last ? std::numeric_limits<std::size_t>::max() : c + 1;
      if (last) {
        bands_in_progress_.remove_if([&](const Band& b) { return b.r == r; });
        ++finished_;
        if (finished_ == bands_) wake_.notify_all();
      }
      // The block done readies at most the next block of the band below, which a sleeper
      // takes, and the next block of this band, which this thread keeps (its state is here).
      wake_.notify_one();
      if (last || !ready(r, c + 1)) band = nullptr;
    }
    // A failure elsewhere: the sleepers of this range leave too (a thread sweeping a block here
    // gets to this point once its block is done, so none is left asleep).
    if (stopped()) wake_.notify_all();
  }

 private:
  struct Band {
    std::size_t r = 0, next = 0;  // the band and its next block
    bool claimed = false;
    BandEdge edge;
  };

  bool ready(std::size_t r, std::size_t c) const { return r == 0 || done_[r - 1] > c; }

  bool stopped() const { return failed_ || stop_.load(std::memory_order_relaxed); }

  // Returns the band whose next block to take, or nullptr (with the lock held).
  Band* pick() {
    for (Band& b : bands_in_progress_) {
      if (!b.claimed && ready(b.r, b.next)) return &b;
    }
    if (bands_in_progress_.size() < live_ && started_ < bands_ &&
        ready(started_, sweeper_.first_block(started_))) {
      bands_in_progress_.push_back(
          {started_, sweeper_.first_block(started_), false, sweeper_.start_band(started_)});
      ++started_;
      return &bands_in_progress_.back();
    }
    return nullptr;
  }

  Sweeper& sweeper_;
  const std::size_t bands_, live_;
  const std::function<void(std::size_t)>& band_done_;
  std::atomic<bool>& stop_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::list<Band> bands_in_progress_;     // by increasing band
  std::vector<std::size_t> done_;         // per band: blocks done (the max once finished)
  std::vector<std::size_t> blocks_from_;  // per band: the blocks of it and the bands after it
  std::size_t started_ = 0, finished_ = 0;
  bool failed_ = false;
};

// Takes the strips just finished; returns false to cancel. Safe to call from any thread.
using StripsDone = std::function<bool(std::size_t)>;

// The ranges of one sweep, each with its state and the scheduler of its blocks. A range is built
// by the first thread that asks for it (its home threads at their start, or a thread that finds
// it first), so that the states, some megabytes each, are allocated and set on the threads that
// sweep them, side by side, rather than one after another before any thread starts. Up to `live`
// bands of a range may be in progress: any thread of the sweep may join any range.
class SweepRanges {
 public:
  SweepRanges(const PlotShape& shape, const TileSource& source,
              const std::vector<std::size_t>& cuts, std::size_t live, const StripsDone& advance)
      : shape_(shape),
        source_(source),
        cuts_(cuts),
        advance_(advance),
        live_(live),
        ranges_(std::make_unique<Range[]>(cuts.size() - 1)) {
    for (std::size_t g = 0; g + 1 < cuts.size(); ++g) {
      ranges_[g].band_done = [this, g](std::size_t r) {
        if (advance_ && !advance_(sweeper(g).band_strips(r))) throw Cancelled();
      };
    }
  }

  // Returns the ranges.
  std::size_t count() const { return cuts_.size() - 1; }

  // Returns the bands of range g.
  std::size_t bands(std::size_t g) const { return band_count(cuts_[g], cuts_[g + 1]); }

  // Returns the sweeper of range g, building it (and its scheduler) first if no thread has.
  // A thread asking while another builds it waits for it.
  Sweeper& sweeper(std::size_t g) {
    build(g);
    return *ranges_[g].sweeper;
  }

  // Returns the scheduler of range g, built as by sweeper(g).
  BlockScheduler& scheduler(std::size_t g) {
    build(g);
    return *ranges_[g].scheduler;
  }

  // Returns true once, to the thread that built range g: that thread takes the range's results,
  // so that they are allocated where the state is freed (in the same heap of the allocator).
  bool claim_results(std::size_t g) {
    Range& range = ranges_[g];
    if (!range.built.load(std::memory_order_acquire) ||
        range.builder != std::this_thread::get_id() || range.claimed) {
      return false;
    }
    range.claimed = true;
    return true;
  }

  // Returns whether a range failed: the others stop too, and no results are taken.
  bool stopped() const { return stop_.load(std::memory_order_relaxed); }

  // Returns the blocks of the bands of range g not yet started, or the most there is before
  // it is built (a range with bands that no thread has started comes first); 0 once stopped.
  std::size_t unstarted(std::size_t g) {
    if (stopped()) return 0;
    if (ranges_[g].built.load(std::memory_order_acquire)) return ranges_[g].scheduler->unstarted();
    return bands(g) == 0 ? 0 : std::numeric_limits<std::size_t>::max();
  }

 private:
  struct Range {
    std::once_flag once;
    std::atomic<bool> built{false};
    std::thread::id builder;
    bool claimed = false;  // the results are taken (read by the builder alone)
    std::function<void(std::size_t)> band_done;
    std::optional<Sweeper> sweeper;
    std::optional<BlockScheduler> scheduler;
  };

  void build(std::size_t g) {
    Range& range = ranges_[g];
    if (range.built.load(std::memory_order_acquire)) return;
    // A build that throws (no memory) leaves the range unbuilt for the next thread to try.
    std::call_once(range.once, [&] {
      range.sweeper.emplace(shape_, source_, cuts_[g], cuts_[g + 1]);
      range.scheduler.emplace(*range.sweeper, live_, range.band_done, stop_);
      range.builder = std::this_thread::get_id();
      range.built.store(true, std::memory_order_release);
    });
  }

  const PlotShape& shape_;
  const TileSource& source_;
  const std::vector<std::size_t>& cuts_;
  const StripsDone& advance_;
  const std::size_t live_;
  std::atomic<bool> stop_{false};
  std::unique_ptr<Range[]> ranges_;
};

// Joins the counts of consecutive ranges as the ranges finish, on the threads that finish them,
// so that the joins overlap with the sweep and only the last ones are left when it ends, and
// each range's counts are released once joined. A run of joined ranges [a, b) is held in
// parts[a]; two neighbouring runs are joined once neither is being joined elsewhere, by the
// thread that frees the second of them. Lines add alike in any order and runs join alike in any
// grouping, so the counts are those of one sweep of all the ranges.
class RangeJoins {
 public:
  RangeJoins(std::vector<std::vector<SweepCounts>>& parts, const PlotShape& shape)
      : parts_(parts),
        shape_(shape),
        end_of_(parts.size(), 0),
        begin_of_(parts.size() + 1, kNoRun),
        busy_(parts.size(), false) {}

  // Takes the counts of range g, now in parts[g], and joins them with those of the finished
  // ranges beside it, and the results with theirs, until no free neighbour is left.
  void finished(std::size_t g) {
    std::unique_lock<std::mutex> lock(mutex_);
    end_of_[g] = g + 1;
    begin_of_[g + 1] = g;
    std::size_t a = g;  // the run this thread holds
    for (;;) {
      const std::size_t e = end_of_[a];
      const std::size_t left =
          begin_of_[a] != kNoRun && !busy_[begin_of_[a]] ? begin_of_[a] : kNoRun;
      const std::size_t right = e < end_of_.size() && end_of_[e] != 0 && !busy_[e] ? e : kNoRun;
      if (left == kNoRun && right == kNoRun) {
        busy_[a] = false;
        return;
      }
      busy_[a] = true;
      if (left != kNoRun) busy_[left] = true;
      if (right != kNoRun) busy_[right] = true;
      lock.unlock();
      const std::size_t into = left != kNoRun ? left : a;
      if (left != kNoRun) join(left, a);
      if (right != kNoRun) join(into, right);
      lock.lock();
      const std::size_t end = right != kNoRun ? end_of_[right] : e;
      if (left != kNoRun) {
        end_of_[a] = 0;
        begin_of_[a] = kNoRun;
        busy_[a] = false;
      }
      if (right != kNoRun) {
        end_of_[right] = 0;
        begin_of_[e] = kNoRun;
        busy_[right] = false;
      }
      end_of_[into] = end;
      begin_of_[end] = into;
      a = into;
    }
  }

 private:
  static constexpr std::size_t kNoRun = std::numeric_limits<std::size_t>::max();

  // Joins the run at `second` into the run before it at `first`, releasing its counts.
  void join(std::size_t first, std::size_t second) {
    for (std::size_t q = 0; q < parts_[first].size(); ++q) {
      merge(parts_[first][q], parts_[second][q], shape_);
      parts_[second][q] = SweepCounts{};
    }
  }

  std::vector<std::vector<SweepCounts>>& parts_;
  const PlotShape& shape_;
  std::mutex mutex_;
  std::vector<std::size_t> end_of_;    // per range starting a finished run: its end, else 0
  std::vector<std::size_t> begin_of_;  // per range ending a finished run: its start, else kNoRun
  std::vector<bool> busy_;             // per range starting a run: the run is being joined
};

// Sweeps the ranges [cuts[g], cuts[g + 1]) of strips, each in a state of its own, range g by
// share(g) threads as one wavefront (on one thread band after band). A thread whose range is
// done joins the range with the most blocks in bands yet to start, so that ranges of unequal
// cost do not leave threads idle, and the last bands to start are short ones: the sweep ends
// when the last band started ends. Returns the counts of all the ranges joined (see RangeJoins),
// with the lines every thread closed (a thread's counts may hold lines of several ranges: they add
// alike).
std::vector<SweepCounts> sweep_ranges(const PlotShape& shape, const TileSource& source,
                                      const std::vector<std::size_t>& cuts,
                                      const std::function<std::size_t(std::size_t)>& share,
                                      const StripsDone& advance) {
  const std::size_t count = cuts.size() - 1;
  std::vector<std::size_t> home;  // per thread: its range
  for (std::size_t g = 0; g < count; ++g) {
    const std::size_t threads =
        std::min(share(g), std::max<std::size_t>(band_count(cuts[g], cuts[g + 1]), 1));
    home.insert(home.end(), threads, g);
  }
  // A thread held up on its band may start another, and the threads of finished ranges join
  // the others: 4 bands a thread keeps every thread busy at a few kilobytes a band.
  SweepRanges ranges(shape, source, cuts, 4 * home.size(), advance);
  std::vector<std::vector<SweepCounts>> parts(count);
  std::vector<Worker> pool(home.size());
  if (home.size() == 1) {
    Sweeper& only = ranges.sweeper(0);
    pool[0] = only.make_worker();
    for (std::size_t r = 0; r < only.bands(); ++r) {
      only.band(r, pool[0]);
      if (advance && !advance(only.band_strips(r))) throw Cancelled();
    }
    return only.results(pool);
  }
  RangeJoins joins(parts, shape);
  // Sweeps range g until it is done; the thread that built it then takes its results (the
  // state is released as they are read) and joins them with its neighbours'.
  const auto sweep_range = [&](std::size_t g, Worker& worker) {
    ranges.scheduler(g).run(worker);
    if (!ranges.stopped() && ranges.claim_results(g)) {
      std::vector<Worker> none;
      parts[g] = ranges.sweeper(g).results(none);
      joins.finished(g);
    }
  };
  parallel_for(home.size(), static_cast<int>(home.size()), [&](std::size_t w, int) {
    const std::size_t g = home[w];
    pool[w] = ranges.sweeper(g).make_worker();
    sweep_range(g, pool[w]);
    for (;;) {
      std::size_t best = count, most = 0;
      for (std::size_t h = 0; h < count; ++h) {
        const std::size_t left = ranges.unstarted(h);
        if (left > most) best = h, most = left;
      }
      if (best == count) break;
      sweep_range(best, pool[w]);
    }
  });
  for (Worker& w : pool) {
    for (std::size_t q = 0; q < w.counts.size(); ++q) parts[0][q].counts.add(w.counts[q]);
  }
  return std::move(parts[0]);
}

// The cells of strip s.
std::uint64_t strip_cells(const PlotShape& shape, std::size_t s) {
  const std::size_t i0 = s * kStrip, i1 = std::min(i0 + kStrip, shape.rows);
  if (!shape.symmetric) return static_cast<std::uint64_t>(i1 - i0) * shape.cols;
  return cells_above_gap(i1, shape.cols, shape.theiler) -
         cells_above_gap(i0, shape.cols, shape.theiler);
}

}  // namespace

std::size_t sweep_state_bytes(const PlotShape& shape, std::size_t thresholds) {
  const std::size_t columns = (!shape.symmetric && shape.theiler > 0 ? 2 : 1) * shape.cols;
  return thresholds * (columns * sizeof(ColumnState) +
                       diagonal_count(shape) * sizeof(DiagonalState) + (shape.cols / 64 + 1) * 32);
}

std::vector<SweepCounts> sweep(const PlotShape& shape, const TileSource& source, std::size_t begin,
                               std::size_t end, int threads, const ProgressCallback& progress,
                               std::size_t state_budget) {
  if (shape.rows >= kNone || shape.cols >= kNone) {
    throw std::invalid_argument("plots of 2^32 - 1 vectors or more are not supported");
  }
  if (shape.symmetric && shape.rows != shape.cols) {
    throw std::invalid_argument("a symmetric plot must be square");
  }
  // Independent ranges need no waiting on each other but a state each: as many as the
  // memory budget allows, each swept by its share of the threads as one wavefront.
  const std::size_t strips = end > begin ? end - begin : 0;
  const std::size_t workers = static_cast<std::size_t>(resolve_threads(threads));
  const std::size_t ranges = std::clamp<std::size_t>(
      state_budget / std::max<std::size_t>(sweep_state_bytes(shape, source.thresholds()), 1), 1,
      std::min(workers, std::max<std::size_t>(strips, 1)));
  std::mutex report;
  std::size_t done = 0;
  const StripsDone advance = [&](std::size_t strips_done) {
    const std::lock_guard<std::mutex> lock(report);
    done += strips_done;
    return progress(done, strips);
  };

  // Range r is swept by share(r) threads (the first workers % ranges ranges have one more), so
  // its cells are cut in proportion: equal ranges would leave the threads of the larger shares
  // idle while a lone thread finishes its range.
  const auto share = [&](std::size_t r) {
    return workers / ranges + (r < workers % ranges ? 1 : 0);
  };
  std::vector<std::uint64_t> prefix(strips + 1, 0);
  for (std::size_t k = 0; k < strips; ++k)
    prefix[k + 1] = prefix[k] + strip_cells(shape, begin + k);
  std::vector<std::size_t> cuts{begin};
  std::size_t threads_before = 0;
  for (std::size_t r = 1; r < ranges; ++r) {
    threads_before += share(r - 1);
    const std::uint64_t cells = static_cast<std::uint64_t>(static_cast<double>(prefix[strips]) *
                                                           static_cast<double>(threads_before) /
                                                           static_cast<double>(workers));
    const std::size_t k = static_cast<std::size_t>(
        std::lower_bound(prefix.begin(), prefix.end(), cells) - prefix.begin());
    cuts.push_back(std::clamp(begin + k, cuts.back(), end));
  }
  cuts.push_back(end);

  return sweep_ranges(shape, source, cuts, share, progress ? advance : StripsDone{});
}

void merge(SweepCounts& first, const SweepCounts& second, const PlotShape& shape) {
  LineCounts& out = first.counts;
  out.add(second.counts);
  for (std::size_t j = 0; j < first.upper.size(); ++j) append(first.upper[j], second.upper[j], out);
  for (std::size_t j = 0; j < first.lower.size(); ++j) append(first.lower[j], second.lower[j], out);
  for (std::size_t d = 0; d < first.diagonals.size(); ++d) {
    append(first.diagonals[d], second.diagonals[d], diagonal_weight(shape, d), out);
    first.diagonal_cells[d] += second.diagonal_cells[d];
  }
}

namespace {

// The counts of finish but the counts by distance.
LineCounts finish_lines(const SweepCounts& all, const PlotShape& shape) {
  LineCounts out = all.counts;
  const std::size_t w = shape.theiler;
  for (std::size_t j = 0; j < all.upper.size(); ++j) {
    // Above the window the stretch ends at the window, unless the window lies below the plot.
    const bool window_below = w > 0 && j + 1 < shape.rows + w;
    finish_column(all.upper[j], false, window_below, out);
  }
  for (const ColumnRun& run : all.lower) finish_column(run, true, false, out);
  for (std::size_t d = 0; d < all.diagonals.size(); ++d) {
    finish_diagonal(all.diagonals[d], diagonal_weight(shape, d), out);
  }
  return out;
}

}  // namespace

LineCounts finish(const SweepCounts& all, const PlotShape& shape) {
  LineCounts out = finish_lines(all, shape);
  count_distances(all.diagonal_cells, shape, out);
  return out;
}

LineCounts finish(SweepCounts&& all, const PlotShape& shape) {
  LineCounts out = finish_lines(all, shape);
  release(all.upper);
  release(all.lower);
  release(all.diagonals);
  count_distances(all.diagonal_cells, shape, out);
  release(all.diagonal_cells);
  return out;
}

}  // namespace rpcover::detail
