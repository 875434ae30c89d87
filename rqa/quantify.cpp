/*
 * Computes line measures of whole plots in a single pass, without storing the plot. Each entry
 * point checks its input, wraps the spaces in a tile source, describes the plot with a PlotShape
 * and sweeps all its strips; finish and measures_from_counts turn the resulting counts into
 * RqaMeasures. The checks have to come first, as the tile sources make none of their own. Those
 * sources keep references to the spaces, which must therefore outlive the sweep.
 */
#include "rqa/quantify.hpp"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "rqa/detail/plot_sweep.hpp"
#include "rqa/detail/plot_tiles.hpp"
#include "rqa/detail/quantify_checks.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover {

namespace detail {

// Both lengths are unsigned, so 0 is the one value refused. The result of resolve_threads is
// dropped: the call is made for its throw on a negative count, and the sweep later gets
// options.threads as given.
void check_options(const RqaOptions& options) {
  if (options.lmin < 1) throw std::invalid_argument("lmin must be 1 or more");
  if (options.vmin < 1) throw std::invalid_argument("vmin must be 1 or more");
  resolve_threads(options.threads);
}

void check_space(const PhaseSpace& space, const char* name) {
  if (space.size == 0 || space.dimension == 0) {
    throw std::invalid_argument(std::string(name) + " must hold at least one vector");
  }
}

// Expects a source with one threshold: sweep returns one SweepCounts per threshold, and counts[0]
// is the one read.
RqaMeasures quantify(const PlotShape& shape, const TileSource& source, const RqaOptions& options) {
  std::vector<SweepCounts> counts =
      sweep(shape, source, 0, strip_count(shape), options.threads, options.progress);
  return measures_from_counts(finish(std::move(counts[0]), shape), shape.rows, window_cells(shape),
                              options.lmin, options.vmin);
}

}  // namespace detail

RqaMeasures rqa(const PhaseSpace& space, const RecurrenceRule& rule, const RqaOptions& options) {
  detail::check_space(space, "space");
  check_rule(rule);
  detail::check_options(options);
  const detail::RuleTiles tiles(space, space, rule);
  return detail::quantify({space.size, space.size, true, options.theiler}, tiles, options);
}

RqaMeasures cross_rqa(const PhaseSpace& a, const PhaseSpace& b, const RecurrenceRule& rule,
                      const RqaOptions& options) {
  detail::check_space(a, "a");
  detail::check_space(b, "b");
  if (a.dimension != b.dimension) {
    throw std::invalid_argument("b has dimension " + std::to_string(b.dimension) +
                                ", a has dimension " + std::to_string(a.dimension));
  }
  check_rule(rule);
  detail::check_options(options);
  const detail::RuleTiles tiles(a, b, rule);
  // The flag is false because the axes run over different vectors, so cell (i, j) need not equal
  // cell (j, i) and the plot may be rectangular.
  return detail::quantify({a.size, b.size, false, options.theiler}, tiles, options);
}

RqaMeasures joint_rqa(const PhaseSpace& a, const RecurrenceRule& rule_a, const PhaseSpace& b,
                      const RecurrenceRule& rule_b, const RqaOptions& options) {
  detail::check_space(a, "a");
  detail::check_space(b, "b");
  // The AND pairs equal cells of two plots, so the sizes must agree. The dimensions may differ,
  // since each plot measures distances within its own space.
  if (a.size != b.size) {
    throw std::invalid_argument("b has " + std::to_string(b.size) + " vectors, a has " +
                                std::to_string(a.size));
  }
  check_rule(rule_a);
  check_rule(rule_b);
  detail::check_options(options);
  const detail::JointTiles tiles(a, rule_a, b, rule_b);
  return detail::quantify({a.size, a.size, true, options.theiler}, tiles, options);
}

std::vector<RqaMeasures> rqa_thresholds(const PhaseSpace& space, const RecurrenceRule& rule,
                                        std::span<const double> eps, const RqaOptions& options) {
  detail::check_space(space, "space");
  detail::check_options(options);
  if (is_corridor(rule)) {
    throw std::invalid_argument("eps_in: a sweep of eps takes no corridor");
  }
  std::vector<double> thresholds;
  for (double e : eps) {
    // Each eps is checked in a copy of the rule, so one bad value throws before any sweeping.
    // Order and duplicates are kept: eps {0.2, 0.1, 0.2} gives three results, the first and last
    // equal.
    RecurrenceRule r = rule;
    r.eps = e;
    check_rule(r);
    thresholds.push_back(compared_threshold(r));
  }
  if (thresholds.empty()) return {};
  const detail::ThresholdTiles tiles(space, rule.norm, rule.comparison, thresholds);
  const detail::PlotShape shape{space.size, space.size, true, options.theiler};
  std::vector<detail::SweepCounts> counts =
      detail::sweep(shape, tiles, 0, detail::strip_count(shape), options.threads, options.progress);
  std::vector<RqaMeasures> out;
  for (detail::SweepCounts& c : counts) {
    out.push_back(detail::measures_from_counts(detail::finish(std::move(c), shape), space.size,
                                               detail::window_cells(shape), options.lmin,
                                               options.vmin));
  }
  return out;
}

}  // namespace rpcover
