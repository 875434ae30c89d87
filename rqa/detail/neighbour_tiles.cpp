/*
 * Sorts the neighbour lists once into runs of cells by strip, then builds a tile's bit words on
 * demand from one such run. The constructor fills the blocks in parallel, each worker call writing
 * only its own block; fill just reads them, so concurrent calls with separate buffers share no
 * changing state.
 */
#include "rqa/detail/neighbour_tiles.hpp"

#include <algorithm>

#include "toolbox/parallel.hpp"

namespace rpcover::detail {

NeighbourTiles::NeighbourTiles(const NeighbourPlot& plot, int threads)
    : blocks_((plot.size + kStrip - 1) / kStrip) {
  parallel_for(blocks_.size(), threads, [&](std::size_t b, int) {
    // Row and column in one key, so that one sort orders the cells by row.
    std::vector<std::uint64_t> keys;
    const std::size_t end = std::min(plot.size, (b + 1) * kStrip);
    keys.reserve((end - b * kStrip) * plot.neighbours);
    for (std::size_t j = b * kStrip; j < end; ++j) {
      // The row is widened before the shift, which could otherwise lose its high bits. Row 130,
      // column 70 gives 130 * 64 + 6 = 8326, read back below as strip 2, bit 2, column 6.
      for (std::uint32_t i : plot.column(j)) keys.push_back(std::uint64_t{i} << 6 | (j % kStrip));
    }
    std::sort(keys.begin(), keys.end());
    Block& block = blocks_[b];
    block.bit.resize(keys.size());
    block.column.resize(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const std::uint64_t row = keys[k] >> 6;
      const auto strip = static_cast<std::uint32_t>(row / kStrip);
      if (block.strips.empty() || block.strips.back() != strip) {
        block.strips.push_back(strip);
        block.starts.push_back(static_cast<std::uint32_t>(k));
      }
      block.bit[k] = static_cast<std::uint8_t>(row % kStrip);
      block.column[k] = static_cast<std::uint8_t>(keys[k] & 63);
    }
    // Closes the last run, since fill reads starts[s + 1] for the last strip too.
    block.starts.push_back(static_cast<std::uint32_t>(keys.size()));
  });
}

void NeighbourTiles::fill(std::size_t i0, std::size_t, std::size_t j0, std::size_t,
                          std::uint64_t* words, double*, std::uint8_t* empty) const {
  // The sweep's tiles are whole strips and blocks (the last ones cut short by the plot's edge).
  const Block& block = blocks_[j0 / kStrip];
  const auto strip = static_cast<std::uint32_t>(i0 / kStrip);
  const auto at = std::lower_bound(block.strips.begin(), block.strips.end(), strip);
  if (at == block.strips.end() || *at != strip) {
    empty[0] = 1;
    return;
  }
  // The empty flag is not reset here, so the caller must pass it as 0, as the sweep does.
  std::fill(words, words + kStrip, std::uint64_t{0});
  const auto s = static_cast<std::size_t>(at - block.strips.begin());
  for (std::uint32_t k = block.starts[s]; k < block.starts[s + 1]; ++k) {
    words[block.column[k]] |= std::uint64_t{1} << block.bit[k];
  }
}

}  // namespace rpcover::detail
