/*
 * Quantifies a plot of fixed neighbours: after the checks, its tiles are swept as a non-symmetric
 * plot, with the plot's own Theiler window.
 */
#include "rqa/neighbour_rqa.hpp"

#include <stdexcept>

#include "rqa/detail/neighbour_tiles.hpp"
#include "rqa/detail/quantify_checks.hpp"

namespace rpcover {

RqaMeasures neighbour_rqa(const NeighbourPlot& plot, const RqaOptions& options) {
  if (plot.size == 0) throw std::invalid_argument("plot must hold at least one vector");
  detail::check_options(options);
  const detail::NeighbourTiles tiles(plot, options.threads);
  return detail::quantify({plot.size, plot.size, false, plot.theiler}, tiles, options);
}

}  // namespace rpcover
