#pragma once

// The tiles of a plot of fixed neighbours, read from its neighbour lists.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "phase/neighbour_plot.hpp"
#include "rqa/detail/plot_sweep.hpp"

namespace rpcover::detail {

// Cell (i, j) is recurrent when i is among the neighbours of j. The neighbours of each block of
// 64 columns are kept ordered by row, with the strips of 64 rows they touch and where each
// strip's run begins: a tile is then one binary search over the touched strips (most tiles,
// none of them, are flagged empty) and one pass over its own cells. Memory: 2 bytes a
// recurrent cell and 8 bytes a touched tile.
class NeighbourTiles : public TileSource {
 public:
  // Orders the blocks' neighbours on `threads` workers (as parallel_for).
  NeighbourTiles(const NeighbourPlot& plot, int threads);
  std::size_t thresholds() const override { return 1; }
  void fill(std::size_t i0, std::size_t nr, std::size_t j0, std::size_t nc, std::uint64_t* words,
            double*, std::uint8_t* empty) const override;

 private:
  // The neighbours of one block of columns, by row: cell k lies at row bit[k] of its strip and
  // in column column[k] of the block; the cells of strips[s] are [starts[s], starts[s + 1]).
  struct Block {
    std::vector<std::uint32_t> strips;
    std::vector<std::uint32_t> starts;
    std::vector<std::uint8_t> bit, column;
  };
  std::vector<Block> blocks_;
};

}  // namespace rpcover::detail
