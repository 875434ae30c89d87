/*
 * Measures how two recurrence networks are tied together by the cross edges between their nodes.
 * After the arguments and the memory needed are checked, four bit matrices are built: each
 * network's own links, and the cross links seen from X and from Y. For each side, the cross
 * neighbours of a node are then tested for links among themselves in the other network. The counts
 * from both sides give the edge total, the density, the two transitivities and the degrees.
 */
#include "network/cross_network.hpp"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <string>

#include "network/detail/bit_rows.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover {

namespace {

using detail::BitRows;

// Totals over one network's nodes. Both closed and pairs count ordered pairs, so their quotient
// needs no factor of 2.
struct Side {
  std::uint64_t closed = 0, pairs = 0;
  std::vector<std::size_t> degree;
};

// Counts, over the rows v of `cross` (v's neighbours in the other network), the ordered pairs of
// neighbours linked in `other` and all ordered pairs of distinct neighbours.
Side cross_side(const BitRows& cross, const BitRows& other, int threads) {
  const std::size_t n = cross.size();
  Side side;
  side.degree.resize(n);
  // Each task writes only the slots of its own nodes; the totals are summed after the parallel
  // part, so no locking is needed.
  std::vector<std::uint64_t> closed(n, 0);
  parallel_for((n + 63) / 64, threads, [&](std::size_t block, int) {
    for (std::size_t v = block * 64; v < std::min(n, block * 64 + 64); ++v) {
      const BitRows::Sparse rv = cross.sparse(v);
      std::uint64_t links = 0, degree = 0;
      for (std::size_t t = 0; t < rv.count; ++t) {
        for (std::uint64_t bits = rv.value[t]; bits != 0; bits &= bits - 1) {
          // Turns a bit position into a node number: bit 5 of word 2 is node 2 * 64 + 5 = 133.
          const std::size_t p =
              rv.index[t] * std::size_t{64} + static_cast<std::size_t>(std::countr_zero(bits));
          // Counts the q that are cross neighbours of v and linked to p. The rows of `other` have
          // no loops, so p is not paired with itself, and a linked pair is counted once from p and
          // once from q.
          links += detail::popcount_and(rv, other.row(p));
          ++degree;
        }
      }
      closed[v] = links;
      side.degree[v] = static_cast<std::size_t>(degree);
    }
  });
  for (std::size_t v = 0; v < n; ++v) {
    const std::uint64_t k = side.degree[v];
    side.closed += closed[v];
    // A node with 3 cross neighbours gives 6 ordered pairs; if just one couple of them is linked,
    // closed grows by 2 and its share is 1/3.
    side.pairs += k > 1 ? k * (k - 1) : 0;
  }
  return side;
}

double share(std::uint64_t part, std::uint64_t whole) {
  return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

}  // namespace

CrossNetworkMeasures cross_network(const PhaseSpace& x, const RecurrenceRule& rule_x,
                                   const PhaseSpace& y, const RecurrenceRule& rule_y,
                                   const RecurrenceRule& rule_xy, const NetworkOptions& options) {
  // Must come before the density, which divides by both sizes.
  if (x.size == 0 || y.size == 0) {
    throw std::invalid_argument("cross network: a phase space has no vectors");
  }
  if (x.dimension != y.dimension) {
    throw std::invalid_argument("cross network: the spaces have dimensions " +
                                std::to_string(x.dimension) + " and " +
                                std::to_string(y.dimension));
  }
  check_rule(rule_x);
  check_rule(rule_y);
  check_rule(rule_xy);
  resolve_threads(options.threads);
  // The cross plot is counted twice, once per direction, since rows are padded to whole words: for
  // 100 and 200 vectors, 100 rows of 4 words and 200 rows of 2.
  const std::size_t bytes = detail::rows_bytes(x.size) + detail::rows_bytes(y.size) +
                            x.size * detail::row_words(y.size) * 8 +
                            y.size * detail::row_words(x.size) * 8;
  detail::check_rows_memory(bytes, options.memory_limit,
                            "cross network: the bit rows of " + std::to_string(x.size) + " and " +
                                std::to_string(y.size) + " vectors");
  const int threads = options.threads;
  // A window of 1 clears just the diagonal, the loops. The cross matrices take 0, because equal
  // indices there name nodes of different systems.
  const BitRows own_x(x.size, x.size, detail::rule_tiles(x, x, rule_x), 1, threads);
  const BitRows own_y(y.size, y.size, detail::rule_tiles(y, y, rule_y), 1, threads);
  // Row v of x_to_y: the nodes of Y recurrent with node v of X (columns of y against x).
  const BitRows x_to_y(y.size, x.size, detail::rule_tiles(y, x, rule_xy), 0, threads);
  const BitRows y_to_x(x.size, y.size, detail::rule_tiles(x, y, rule_xy), 0, threads);
  // The bits of x_to_y are nodes of Y, so it has to be paired with own_y, and y_to_x with own_x.
  const Side from_x = cross_side(x_to_y, own_y, threads);
  const Side from_y = cross_side(y_to_x, own_x, threads);
  CrossNetworkMeasures m;
  // Summed from one side only, as the Y degrees count the same edges again.
  for (std::size_t k : from_x.degree) m.cross_edges += k;
  m.cross_edge_density = static_cast<double>(m.cross_edges) /
                         (static_cast<double>(x.size) * static_cast<double>(y.size));
  m.transitivity_xy = share(from_x.closed, from_x.pairs);
  m.transitivity_yx = share(from_y.closed, from_y.pairs);
  m.cross_degree_x = from_x.degree;
  m.cross_degree_y = from_y.degree;
  return m;
}

}  // namespace rpcover
