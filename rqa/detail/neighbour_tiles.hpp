#pragma once

// The tiles of a plot of fixed neighbours, read from its neighbour lists.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "phase/neighbour_plot.hpp"
#include "rqa/detail/plot_sweep.hpp"

namespace rpcover::detail {

// Cell (i, j) is recurrent when i is among the neighbours of j. The strips of 64 rows that each
// block of 64 columns touches are listed once, so that the many tiles without a neighbour are
// flagged empty at the cost of one binary search.
class NeighbourTiles : public TileSource {
 public:
  explicit NeighbourTiles(const NeighbourPlot& plot)
      : plot_(plot), touched_((plot.size + kStrip - 1) / kStrip) {
    for (std::size_t block = 0; block < touched_.size(); ++block) {
      std::vector<std::uint32_t>& strips = touched_[block];
      const std::size_t end = std::min(plot.size, (block + 1) * kStrip);
      for (std::size_t j = block * kStrip; j < end; ++j) {
        for (std::uint32_t i : plot.column(j))
          strips.push_back(static_cast<std::uint32_t>(i / kStrip));
      }
      std::sort(strips.begin(), strips.end());
      strips.erase(std::unique(strips.begin(), strips.end()), strips.end());
    }
  }
  std::size_t thresholds() const override { return 1; }
  void fill(std::size_t i0, std::size_t nr, std::size_t j0, std::size_t nc, std::uint64_t* words,
            double*, std::uint8_t* empty) const override {
    if (i0 % kStrip == 0 && j0 % kStrip == 0) {
      const std::vector<std::uint32_t>& strips = touched_[j0 / kStrip];
      if (!std::binary_search(strips.begin(), strips.end(),
                              static_cast<std::uint32_t>(i0 / kStrip))) {
        empty[0] = 1;
        return;
      }
    }
    std::fill(words, words + kStrip, std::uint64_t{0});
    for (std::size_t p = 0; p < nc; ++p) {
      const std::span<const std::uint32_t> rows = plot_.column(j0 + p);
      for (auto at = std::lower_bound(rows.begin(), rows.end(), i0);
           at != rows.end() && *at < i0 + nr; ++at) {
        words[p] |= std::uint64_t{1} << (*at - i0);
      }
    }
  }

 private:
  const NeighbourPlot& plot_;
  std::vector<std::vector<std::uint32_t>> touched_;  // per block of columns: the row strips hit
};

}  // namespace rpcover::detail
