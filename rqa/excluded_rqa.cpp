/*
 * Sweeps the upper triangle of one space's recurrence plot twice, with the excluded vectors' cells
 * cleared and then set, and derives the measures from both sets of finished counts. Without
 * excluded vectors it hands over to rqa().
 */
#include "rqa/excluded_rqa.hpp"

#include <utility>
#include <vector>

#include "phase/detail/excluded_cells.hpp"
#include "rqa/detail/excluded_sweeps.hpp"
#include "rqa/detail/plot_tiles.hpp"
#include "rqa/detail/quantify_checks.hpp"
#include "rqa/quantify.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover {

RqaMeasures rqa_excluding(const PhaseSpace& space, std::span<const std::uint8_t> excluded,
                          const RecurrenceRule& rule, const RqaOptions& options) {
  detail::check_space(space, "space");
  check_rule(rule);
  detail::check_options(options);
  const std::size_t count = detail::count_excluded(excluded, space.size);
  if (count == 0) return rqa(space, rule, options);

  const std::vector<std::uint64_t> words = detail::packed_flags(excluded);
  const detail::RuleTiles tiles(space, space, rule);
  const detail::PlotShape shape{space.size, space.size, true, options.theiler};
  // The range must be all strips: finish() closes the runs left open at the range's edges as lines
  // ending at the plot's borders.
  detail::ExcludedSweeps sweeps = detail::sweep_excluding(
      shape, tiles, words, 0, detail::strip_count(shape), options.threads, options.progress);
  return detail::measures_excluding(detail::finish(std::move(sweeps.cleared), shape),
                                    detail::finish(std::move(sweeps.set), shape), shape, options,
                                    count);
}

}  // namespace rpcover
