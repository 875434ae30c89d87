/*
 * Answers one nearest-neighbour query per vector against a single k-d tree built over the first
 * count vectors. The tree proposes candidates to a NearestResult, which applies the exclusions,
 * measures the distance itself and hands back the radius still worth searching. Queries run in
 * parallel blocks that share the tree and write to separate elements of the result.
 */
#include "embedding/detail/nearest_neighbour.hpp"

#include <algorithm>
#include <limits>

#include "phase/detail/neighbour_tree.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover::detail {

namespace {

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

  // The distance offered by the tree is ignored and recomputed with compared_distance, so the
  // choice and its ties rest on that one function. Returning true, even for a rejected candidate,
  // keeps the search going.
  bool addPoint(double, std::size_t index) {
    // Subtracting the smaller index from the larger avoids unsigned wrap. With theiler at 1 only
    // the query itself is excluded.
    const std::size_t apart = index > query_ ? index - query_ : query_ - index;
    if (apart < theiler_) return true;
    const double d = compared_distance(space_, query_, space_, index, norm_);
    if (positive_only_ && !(d > 0)) return true;
    // The tree does not visit points in index order, so the lower index has to be chosen
    // explicitly on a tie.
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
  // Infinite until a candidate is accepted, so nothing is pruned while excluded vectors are being
  // passed over.
  double worst_ = std::numeric_limits<double>::infinity();
};

}  // namespace

std::vector<Neighbour> nearest_neighbours(const PhaseSpace& space, std::size_t count, Norm norm,
                                          std::size_t theiler, bool positive_only, int threads,
                                          const ProgressCallback& progress) {
  std::vector<Neighbour> nearest(count);
  if (count == 0) return nearest;
  const VectorSource source{space, count};
  const NeighbourTree tree = neighbour_tree(source, norm);
  constexpr std::size_t block = 512;
  // Rounds up so that a partial block gets its own task: 1300 vectors make 3 tasks, the last
  // covering 1024 to 1299.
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
