#include "embedding/detail/nearest_neighbour.hpp"

#include <nanoflann.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "toolbox/parallel.hpp"

namespace rpcover::detail {

namespace {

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

using Tree = nanoflann::KDTreeSingleIndexAdaptor<PruningMetric, VectorSource, -1, std::size_t>;

// nanoflann's result-set interface for one query: keeps the exact nearest candidate outside
// the Theiler window, the lower index on ties, and tells the tree how far to look.
class NearestResult {
 public:
  using DistanceType = double;

  NearestResult(const PhaseSpace& space, const PruningMetric& metric, Norm norm, std::size_t query,
                std::size_t theiler, bool positive_only)
      : space_(space),
        metric_(metric),
        norm_(norm),
        query_(query),
        theiler_(theiler),
        positive_only_(positive_only) {}

  bool full() const { return true; }
  double worstDist() const { return worst_; }

  bool addPoint(double, std::size_t index) {
    const std::size_t apart = index > query_ ? index - query_ : query_ - index;
    if (apart < theiler_) return true;
    const double d = compared_distance(space_, query_, space_, index, norm_);
    if (positive_only_ && !(d > 0)) return true;
    if (best_.index == Neighbour::none || d < best_.distance ||
        (d == best_.distance && index < best_.index)) {
      best_ = {index, d};
      worst_ = metric_.bound(d, space_.dimension);
    }
    return true;
  }

  Neighbour best() const { return best_; }

 private:
  const PhaseSpace& space_;
  const PruningMetric& metric_;
  Norm norm_;
  std::size_t query_;
  std::size_t theiler_;
  bool positive_only_;
  Neighbour best_;
  double worst_ = std::numeric_limits<double>::infinity();
};

// Returns 1 / (max - min) over the coordinates of the space, or 1 when that is 0 or not finite.
double pruning_scale(const PhaseSpace& space) {
  const auto [lo, hi] = std::minmax_element(space.coordinates.begin(), space.coordinates.end());
  const double range = *hi - *lo;
  if (!std::isfinite(range)) {
    throw std::invalid_argument("series values must span less than the largest double");
  }
  const double scale = 1 / range;
  return range > 0 && std::isfinite(scale) ? scale : 1.0;
}

}  // namespace

std::vector<Neighbour> nearest_neighbours(const PhaseSpace& space, std::size_t count, Norm norm,
                                          std::size_t theiler, bool positive_only, int threads,
                                          const ProgressCallback& progress) {
  std::vector<Neighbour> nearest(count);
  if (count == 0) return nearest;
  const VectorSource source{space, count};
  // nanoflann counts dimensions in an int, as the embedding settings do.
  const Tree tree(static_cast<int>(space.dimension), source,
                  nanoflann::KDTreeSingleIndexAdaptorParams(16), norm, pruning_scale(space));
  constexpr std::size_t block = 512;
  const std::size_t tasks = (count + block - 1) / block;
  parallel_for(
      tasks, threads,
      [&](std::size_t task, int) {
        std::vector<double> query(space.dimension);
        const std::size_t end = std::min(count, (task + 1) * block);
        for (std::size_t i = task * block; i < end; ++i) {
          for (std::size_t c = 0; c < space.dimension; ++c) query[c] = source.kdtree_get_pt(i, c);
          NearestResult result(space, tree.distance, norm, i, theiler, positive_only);
          tree.findNeighbors(result, query.data(), nanoflann::SearchParams());
          nearest[i] = result.best();
        }
      },
      progress);
  return nearest;
}

}  // namespace rpcover::detail
