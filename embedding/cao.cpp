/*
 * Computes Cao's curves in two passes. The first embeds the series at each dimension and at the
 * next one up, finds nearest neighbours in the lower, and averages how far those pairs move apart
 * in the higher. The second divides the means of consecutive dimensions and looks for the first
 * place where the E1 ratio settles.
 */
#include "embedding/cao.hpp"

#include <cmath>
#include <stdexcept>

#include "embedding/detail/nearest_neighbour.hpp"
#include "embedding/detail/series_checks.hpp"
#include "phase/phase_space.hpp"
#include "toolbox/numeric_constants.hpp"

namespace rpcover {

namespace {

struct Means {
  std::size_t vectors = 0;
  double e = 0;
  double e_star = 0;
};

// Returns E(d) and E*(d) over the vectors that have a neighbour at positive distance.
Means cao_means(std::span<const double> series, int d, const CaoOptions& options) {
  // The vectors at d are the first N - d tau of the embedding, those that exist at d + 1.
  const PhaseSpace space = embed(series, {d, options.delay});
  const PhaseSpace extended = embed(series, {d + 1, options.delay});
  // Limiting the search to extended.size makes every neighbour index valid in the extended space
  // too. Passing true skips vectors at distance zero, which keeps the divisor below above zero.
  const std::vector<detail::Neighbour> nearest = detail::nearest_neighbours(
      space, extended.size, options.norm, options.theiler, true, options.threads,
      stage_progress(options.progress, static_cast<std::uint64_t>(d - 1),
                     static_cast<std::uint64_t>(options.max_dimension) + 1));
  // Counting from zero, coordinate d is the one that dimension d + 1 adds.
  const std::span<const double> added = extended.coordinate(static_cast<std::size_t>(d));
  Means means;
  for (std::size_t i = 0; i < extended.size; ++i) {
    const std::size_t n = nearest[i].index;
    if (n == detail::Neighbour::none) continue;
    const double next = detail::plain_distance(
        compared_distance(extended, i, extended, n, options.norm), options.norm);
    // Both distances are turned back from compared form first, since under the Euclidean norm the
    // ratio would otherwise be squared.
    means.e += next / detail::plain_distance(nearest[i].distance, options.norm);
    means.e_star += std::abs(added[i] - added[n]);
    ++means.vectors;
  }
  const double count = static_cast<double>(means.vectors);
  means.e = means.vectors > 0 ? means.e / count : kNaN;
  means.e_star = means.vectors > 0 ? means.e_star / count : kNaN;
  return means;
}

}  // namespace

CaoCurves cao_dimension(std::span<const double> series, const CaoOptions& options) {
  detail::check_dimension_arguments(series, options.delay, options.max_dimension, options.theiler,
                                    options.max_dimension + 1);
  // Written as a negation so that NaN is rejected too.
  if (!(options.tolerance > 0)) {
    throw std::invalid_argument("tolerance must be a number above 0");
  }
  std::vector<Means> means;
  // One dimension beyond the last row is needed, because each ratio divides by the mean before it.
  for (int d = 1; d <= options.max_dimension + 1; ++d) {
    means.push_back(cao_means(series, d, options));
  }
  CaoCurves result;
  for (std::size_t k = 0; k + 1 < means.size(); ++k) {
    result.rows.push_back({static_cast<int>(k + 1), means[k].vectors, means[k].e, means[k].e_star,
                           means[k + 1].e / means[k].e, means[k + 1].e_star / means[k].e_star});
  }
  for (std::size_t k = 0; k + 1 < result.rows.size(); ++k) {
    // With E1 of 0.70, 0.93 and 0.96 and a tolerance of 0.05, the first change of 0.23 fails and
    // the second of 0.03 passes, so 2 is suggested. A NaN compares false and never yields a
    // suggestion.
    if (std::abs(result.rows[k + 1].e1 - result.rows[k].e1) <= options.tolerance) {
      result.suggested = result.rows[k].dimension;
      break;
    }
  }
  return result;
}

}  // namespace rpcover
