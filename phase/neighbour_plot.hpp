#pragma once

// The plot of a fixed amount of neighbours: column j holds exactly K recurrent cells, the K
// vectors nearest v_j, so the plot is not symmetric (i may be among the neighbours of j while j
// is not among those of i).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"

namespace rpcover {

// Column j's recurrent rows are the K vectors v_i nearest v_j in the plot's norm among those
// outside its Theiler window, |i - j| >= theiler; of several at the same distance the lower
// indices first, so the plot is the same bit for bit on every machine and thread count. With a
// window of 0, v_j is its own nearest neighbour (distance 0) unless K or more earlier vectors
// equal it; with a window of 1 or more v_j never counts among its neighbours, and no cell inside
// the window is recurrent. Every column thus holds K cells outside the window, and the measures,
// which leave the window out, see K a column.
struct NeighbourPlot {
  std::size_t size = 0;             // vectors: the plot's rows and columns
  std::size_t neighbours = 0;       // K
  std::size_t theiler = 0;          // the window the neighbours were searched outside
  std::vector<std::uint32_t> rows;  // column j: rows[j K .. (j + 1) K), increasing

  // Returns the K rows of column j, increasing.
  std::span<const std::uint32_t> column(std::size_t j) const {
    return {rows.data() + j * neighbours, neighbours};
  }
};

// Returns the fewest candidates any column of a plot of `n` vectors has outside a Theiler window
// of `theiler`: n for a window of 0, else n less the 2 theiler - 1 cells of a column's window
// (0 when the window covers a whole column).
std::size_t fewest_candidates(std::size_t n, std::size_t theiler);

// Throws std::invalid_argument naming "neighbours" unless 1 <= k < n and k is at most
// fewest_candidates(n, theiler), so that every column can hold k neighbours.
void check_neighbours(std::size_t k, std::size_t n, std::size_t theiler);

// Returns K of a local recurrence rate q of a plot of `n` vectors: round(q n), halves rounded
// away from zero. Throws std::invalid_argument naming "local rate" unless 0 < q < 1, and when
// q n rounds to 0 (no neighbour), and as check_neighbours for the K it gives.
std::size_t neighbours_of_rate(double q, std::size_t n, std::size_t theiler);

// Returns the plot of the `k` neighbours of every vector of `space` (see NeighbourPlot), found
// exactly by a k-d tree (nanoflann) whose pruning never drops a candidate at the K-th distance,
// on `threads` workers (as parallel_for). Equal to a brute-force scan of every pair. Throws as
// check_neighbours, and std::invalid_argument for more than 2^32 - 1 vectors.
NeighbourPlot neighbour_plot(const PhaseSpace& space, std::size_t k, Norm norm, std::size_t theiler,
                             int threads);

// Writes column j packed (bit i % 8 of byte i / 8 for row i), packed_column_bytes(size) bytes
// at least; the bytes past the column's rows are cleared too.
void neighbour_column(const NeighbourPlot& plot, std::size_t j, std::span<unsigned char> packed);

}  // namespace rpcover
