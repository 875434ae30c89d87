#pragma once

// The k-d tree behind the exact neighbour searches: nanoflann over the vectors of a phase space,
// read in place, with a pruning metric that only steers the search (every candidate it offers
// is measured again exactly, so rounding in the tree never decides a neighbour).

#include <nanoflann.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <stdexcept>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"

namespace rpcover::detail {

// The first `count` vectors of a phase space as nanoflann's data set, read in place.
struct VectorSource {
  const PhaseSpace& space;
  std::size_t count;

  std::size_t kdtree_get_point_count() const { return count; }
  double kdtree_get_pt(std::size_t i, std::size_t c) const {
    return space.coordinates[c * space.size + i];
  }
  template <class Box>
  bool kdtree_get_bbox(Box&) const {
    return false;
  }
};

// Where the tree prunes, distances are sums over the coordinates of a term of the scaled gap
// g = |a - b| / range, which keeps every term within [0, 1]: g^2 (Euclidean), g (Manhattan)
// and g^8 (maximum). The tree sums its per-coordinate bounds, so for the maximum norm a box
// holding a point at distance D has a bound of at most m (D / range)^8, and the search keeps
// every box within m (best / range)^8: a radius m^(1/8) times the best distance, which the
// 8th power keeps small. These sums only steer the search: every candidate is measured again
// exactly.
struct PruningMetric {
  using ElementType = double;
  using DistanceType = double;

  const VectorSource& source;
  Norm norm;
  double scale;

  PruningMetric(const VectorSource& data, Norm n, double s) : source(data), norm(n), scale(s) {}

  double term(double gap) const {
    const double g = std::abs(gap) * scale;
    switch (norm) {
      case Norm::euclidean:
        return g * g;
      case Norm::manhattan:
        return g;
      case Norm::maximum:
        break;
    }
    const double g2 = g * g;
    const double g4 = g2 * g2;
    return g4 * g4;
  }

  double evalMetric(const double* a, std::size_t b, std::size_t size) const {
    double sum = 0;
    for (std::size_t c = 0; c < size; ++c) sum += term(a[c] - source.kdtree_get_pt(b, c));
    return sum;
  }

  template <class U, class V>
  double accum_dist(U a, V b, std::size_t) const {
    return term(a - b);
  }

  // Returns a pruning bound that no candidate at exact distance <= best (compared form) can
  // exceed after rounding: the bound in pruning units, widened by a relative 1e-6 and by the
  // smallest normal double (so that ties at distance 0 are kept).
  double bound(double best, std::size_t dimension) const {
    double scaled = 0;
    switch (norm) {
      case Norm::euclidean: {
        const double root = std::sqrt(best) * scale;
        scaled = root * root;
        break;
      }
      case Norm::manhattan:
        scaled = best * scale;
        break;
      case Norm::maximum: {
        const double g = best * scale;
        const double g2 = g * g;
        const double g4 = g2 * g2;
        scaled = static_cast<double>(dimension) * (g4 * g4);
        break;
      }
    }
    return scaled * (1 + 1e-6) + std::numeric_limits<double>::min();
  }
};

using NeighbourTree =
    nanoflann::KDTreeSingleIndexAdaptor<PruningMetric, VectorSource, -1, std::size_t>;

// Returns 1 / (max - min) over the coordinates of the space, or 1 when that is 0 or not finite.
// Throws std::invalid_argument for values that span more than the largest double.
inline double pruning_scale(const PhaseSpace& space) {
  const auto [lo, hi] = std::minmax_element(space.coordinates.begin(), space.coordinates.end());
  const double range = *hi - *lo;
  if (!std::isfinite(range)) {
    throw std::invalid_argument("series values must span less than the largest double");
  }
  const double scale = 1 / range;
  return range > 0 && std::isfinite(scale) ? scale : 1.0;
}

// Returns the tree over the first `source.count` vectors (leaves of 16), pruning for `norm`.
inline NeighbourTree neighbour_tree(const VectorSource& source, Norm norm) {
  // nanoflann counts dimensions in an int, as the embedding settings do.
  return NeighbourTree(static_cast<int>(source.space.dimension), source,
                       nanoflann::KDTreeSingleIndexAdaptorParams(16), norm,
                       pruning_scale(source.space));
}

}  // namespace rpcover::detail
