#include "rqa/excluded_rqa.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "phase/detail/excluded_cells.hpp"
#include "rqa/detail/excluded_tiles.hpp"
#include "rqa/detail/plot_sweep.hpp"
#include "rqa/detail/plot_tiles.hpp"
#include "rqa/detail/quantify_checks.hpp"
#include "rqa/quantify.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover {

namespace {

// Returns `progress` seeing the two sweeps as one: the first on the first half of the bar.
ProgressCallback half_of(const ProgressCallback& progress, std::uint64_t half) {
  if (!progress) return {};
  return [progress, half](std::uint64_t done, std::uint64_t total) {
    return progress(half * total + done, 2 * total);
  };
}

}  // namespace

RqaMeasures rqa_excluding(const PhaseSpace& space, std::span<const std::uint8_t> excluded,
                          const RecurrenceRule& rule, const RqaOptions& options) {
  detail::check_space(space, "space");
  check_rule(rule);
  detail::check_options(options);
  if (excluded.size() != space.size) {
    throw std::invalid_argument("excluded must hold one flag per vector (" +
                                std::to_string(space.size) + "), not " +
                                std::to_string(excluded.size()));
  }
  const auto count = static_cast<std::size_t>(
      std::count_if(excluded.begin(), excluded.end(), [](std::uint8_t f) { return f != 0; }));
  if (count == 0) return rqa(space, rule, options);

  const std::vector<std::uint64_t> words = detail::packed_flags(excluded);
  const detail::RuleTiles tiles(space, space, rule);
  const detail::ExcludedTiles cleared(tiles, words, false), set(tiles, words, true);
  const detail::PlotShape shape{space.size, space.size, true, options.theiler};
  const std::size_t strips = detail::strip_count(shape);
  // Cleared, the plot has the recurrent cells and the lines broken at the excluded cells;
  // set, its white runs end at the excluded rows, and it differs from the cleared plot in
  // exactly the excluded cells, which the difference of their counts therefore counts.
  const detail::LineCounts a = detail::finish(
      detail::sweep(shape, cleared, 0, strips, options.threads, half_of(options.progress, 0))[0],
      shape);
  const detail::LineCounts b = detail::finish(
      detail::sweep(shape, set, 0, strips, options.threads, half_of(options.progress, 1))[0],
      shape);
  detail::LineCounts counts = a;
  counts.white = b.white;
  for (std::size_t k = 0; k < counts.distance_cells.size(); ++k) {
    counts.distance_cells[k] -= b.distance_recurrent[k] - a.distance_recurrent[k];
  }
  const std::uint64_t cells = detail::window_cells(shape) - (b.recurrent - a.recurrent);
  RqaMeasures m =
      detail::measures_from_counts(counts, space.size, cells, options.lmin, options.vmin);
  m.excluded = count;
  return m;
}

}  // namespace rpcover
