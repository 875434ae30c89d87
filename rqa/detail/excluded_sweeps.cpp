#include "rqa/detail/excluded_sweeps.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "rqa/detail/excluded_tiles.hpp"

namespace rpcover::detail {

namespace {

// Returns `progress` seeing the two sweeps as one: sweep `half` (0 or 1) on that half of the
// bar.
ProgressCallback half_of(const ProgressCallback& progress, std::uint64_t half) {
  if (!progress) return {};
  return [progress, half](std::uint64_t done, std::uint64_t total) {
    return progress(half * total + done, 2 * total);
  };
}

}  // namespace

std::size_t count_excluded(std::span<const std::uint8_t> excluded, std::size_t vectors) {
  if (excluded.size() != vectors) {
    throw std::invalid_argument("excluded must hold one flag per vector (" +
                                std::to_string(vectors) + "), not " +
                                std::to_string(excluded.size()));
  }
  return static_cast<std::size_t>(
      std::count_if(excluded.begin(), excluded.end(), [](std::uint8_t f) { return f != 0; }));
}

ExcludedSweeps sweep_excluding(const PlotShape& shape, const TileSource& tiles,
                               const std::vector<std::uint64_t>& excluded, std::size_t begin,
                               std::size_t end, int threads, const ProgressCallback& progress) {
  const ExcludedTiles cleared(tiles, excluded, false), set(tiles, excluded, true);
  ExcludedSweeps sweeps;
  sweeps.cleared = std::move(sweep(shape, cleared, begin, end, threads, half_of(progress, 0))[0]);
  sweeps.set = std::move(sweep(shape, set, begin, end, threads, half_of(progress, 1))[0]);
  return sweeps;
}

RqaMeasures measures_excluding(const LineCounts& cleared, const LineCounts& set,
                               const PlotShape& shape, const RqaOptions& options,
                               std::size_t excluded_vectors) {
  // Cleared, the plot has the recurrent cells and the lines broken at the excluded cells;
  // set, its white runs end at the excluded rows, and it differs from the cleared plot in
  // exactly the excluded cells, which the difference of their counts therefore counts.
  LineCounts counts = cleared;
  counts.white = set.white;
  for (std::size_t k = 0; k < counts.distance_cells.size(); ++k) {
    counts.distance_cells[k] -= set.distance_recurrent[k] - cleared.distance_recurrent[k];
  }
  const std::uint64_t cells = window_cells(shape) - (set.recurrent - cleared.recurrent);
  RqaMeasures m =
      measures_from_counts(std::move(counts), shape.rows, cells, options.lmin, options.vmin);
  m.excluded = excluded_vectors;
  return m;
}

}  // namespace rpcover::detail
