/*
 * Finds the k nearest vectors of every vector outside a Theiler window and stores their indices in
 * one flat table. neighbour_plot checks k, builds one k-d tree and lets workers query it block by
 * block; each query feeds a NearestK, which ranks the candidates and narrows the search as it
 * fills. The tree is shared between tasks, while the query buffer and heap belong to one task.
 * neighbour_column turns a finished column into packed bits.
 */
#include "phase/neighbour_plot.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "phase/column_kernel.hpp"
#include "phase/detail/neighbour_tree.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover {

namespace {

// nanoflann's result-set interface for one query: keeps the K exact nearest candidates outside
// the Theiler window, ordered by (distance, index), and once it holds K tells the tree to look
// no farther than the K-th.
class NearestK {
 public:
  using DistanceType = double;
  using Candidate = std::pair<double, std::uint32_t>;  // compared distance, index

  // The heap is borrowed and cleared here, so one task's queries reuse its memory; it must outlive
  // this object.
  NearestK(const PhaseSpace& space, const detail::PruningMetric& metric, Norm norm,
           std::size_t query, std::size_t theiler, std::size_t k, std::vector<Candidate>& heap)
      : space_(space),
        metric_(metric),
        norm_(norm),
        query_(query),
        theiler_(theiler),
        k_(k),
        heap_(heap) {
    heap_.clear();
  }

  // The search is narrowed through worstDist alone, infinite until K candidates are held; addPoint
  // returns true on every path, so it never ends the search.
  bool full() const { return true; }
  double worstDist() const { return worst_; }

  // Ignores the tree's distance and ranks by compared_distance. Pairs order by distance, then
  // index, so ties don't depend on the order of visits: with (2.0, 7) as the worst of a full heap,
  // (2.0, 5) replaces it and (2.0, 9) is dropped.
  bool addPoint(double, std::size_t index) {
    // Subtracts the smaller index from the larger, as an unsigned difference would wrap.
    const std::size_t apart = index > query_ ? index - query_ : query_ - index;
    if (apart < theiler_) return true;
    const Candidate candidate{compared_distance(space_, query_, space_, index, norm_),
                              static_cast<std::uint32_t>(index)};
    if (heap_.size() < k_) {
      heap_.push_back(candidate);
      std::push_heap(heap_.begin(), heap_.end());
    } else if (candidate < heap_.front()) {
      std::pop_heap(heap_.begin(), heap_.end());
      heap_.back() = candidate;
      std::push_heap(heap_.begin(), heap_.end());
    } else {
      return true;
    }
    // The K-th distance goes through metric_ because the tree prunes by its own measure, not by
    // the compared distance.
    if (heap_.size() == k_) worst_ = metric_.bound(heap_.front().first, space_.dimension);
    return true;
  }

 private:
  const PhaseSpace& space_;
  const detail::PruningMetric& metric_;
  Norm norm_;
  std::size_t query_;
  std::size_t theiler_;
  std::size_t k_;
  std::vector<Candidate>& heap_;  // a max-heap of the best K so far
  double worst_ = std::numeric_limits<double>::infinity();
};

// Returns the shortest text that reads back as `value`.
std::string shortest(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return {text, end};
}

}  // namespace

// The worst case is a column far from both edges: n = 10 and theiler = 3 leave 10 - 5 = 5
// candidates. Columns near an edge lose fewer cells.
std::size_t fewest_candidates(std::size_t n, std::size_t theiler) {
  // Handled apart because 2 * 0 - 1 would wrap.
  if (theiler == 0) return n;
  const std::size_t window = 2 * theiler - 1;
  return window >= n ? 0 : n - window;
}

void check_neighbours(std::size_t k, std::size_t n, std::size_t theiler) {
  if (k < 1) throw std::invalid_argument("neighbours must be 1 or more");
  if (k >= n) {
    throw std::invalid_argument("neighbours must be below the " + std::to_string(n) +
                                " vectors, not " + std::to_string(k));
  }
  const std::size_t fewest = fewest_candidates(n, theiler);
  if (k > fewest) {
    throw std::invalid_argument("neighbours " + std::to_string(k) + " exceed the " +
                                std::to_string(fewest) + " vectors outside the Theiler window of " +
                                std::to_string(theiler) + " that a column of " + std::to_string(n) +
                                " vectors can hold");
  }
}

std::size_t neighbours_of_rate(double q, std::size_t n, std::size_t theiler) {
  // Written as a negation so that NaN is refused too.
  if (!(q > 0 && q < 1)) throw std::invalid_argument("local rate must lie in (0, 1)");
  // For example, q = 0.25 and n = 10 give 2.5, hence K = 3.
  const double k = std::round(q * static_cast<double>(n));
  if (k < 1) {
    throw std::invalid_argument("local rate " + shortest(q) + " of " + std::to_string(n) +
                                " vectors rounds to no neighbour: give a larger rate");
  }
  check_neighbours(static_cast<std::size_t>(k), n, theiler);
  return static_cast<std::size_t>(k);
}

NeighbourPlot neighbour_plot(const PhaseSpace& space, std::size_t k, Norm norm, std::size_t theiler,
                             int threads) {
  check_neighbours(k, space.size, theiler);
  // Row indices are stored in 32 bits.
  if (space.size > std::numeric_limits<std::uint32_t>::max()) {
    throw std::invalid_argument("a plot of fixed neighbours holds at most 2^32 - 1 vectors");
  }
  NeighbourPlot plot{space.size, k, theiler, std::vector<std::uint32_t>(space.size * k)};
  const detail::VectorSource source{space, space.size};
  const detail::NeighbourTree tree = detail::neighbour_tree(source, norm);
  constexpr std::size_t block = 256;
  // Rounds up, so 600 vectors make 3 tasks, the last covering 512 to 599.
  const std::size_t tasks = (space.size + block - 1) / block;
  parallel_for(tasks, threads, [&](std::size_t task, int) {
    std::vector<double> query(space.dimension);
    std::vector<NearestK::Candidate> heap;
    heap.reserve(k);
    const std::size_t end = std::min(space.size, (task + 1) * block);
    for (std::size_t j = task * block; j < end; ++j) {
      // A vector's coordinates lie `size` values apart in the space, so they are gathered into one
      // contiguous point.
      for (std::size_t c = 0; c < space.dimension; ++c) query[c] = source.kdtree_get_pt(j, c);
      NearestK result(space, tree.distance, norm, j, theiler, k, heap);
      tree.findNeighbors(result, query.data(), nanoflann::SearchParams());
      // Each column has its own slice of the table, so workers write without a lock.
      std::uint32_t* column = plot.rows.data() + j * k;
      // check_neighbours guarantees K candidates for every column, so the heap is full here.
      for (std::size_t r = 0; r < k; ++r) column[r] = heap[r].second;
      // Heap order follows distance; the plot promises increasing rows.
      std::sort(column, column + k);
    }
  });
  return plot;
}

void neighbour_column(const NeighbourPlot& plot, std::size_t j, std::span<unsigned char> packed) {
  std::fill(packed.begin(),
            packed.begin() + static_cast<std::ptrdiff_t>(packed_column_bytes(plot.size)),
            static_cast<unsigned char>(0));
  for (std::uint32_t i : plot.column(j)) {
    // Row 10 sets bit 2 of byte 1.
    packed[i / 8] = static_cast<unsigned char>(packed[i / 8] | (1u << (i % 8)));
  }
}

}  // namespace rpcover
