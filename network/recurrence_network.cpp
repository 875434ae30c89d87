/*
 * Computes the measures of recurrence networks and joint networks, and the degrees alone for plots
 * too large to hold. The two full entry points check their input, put the vectors in locality
 * order and pass a tile source for the reordered plot to measure_in_order. That builds the bit
 * rows, clears the Theiler window, runs measure on places and puts the per-node results back in
 * vector order. The global measures need no such step, since renumbering the nodes does not change
 * them. network_degrees skips the ordering and the rows and counts the plot's columns directly.
 */
#include "network/recurrence_network.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>
#include <string>

#include "network/detail/bit_rows.hpp"
#include "network/detail/graph_measures.hpp"
#include "network/detail/locality_order.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover {

namespace {

using detail::BitRows;

void check_options(const NetworkOptions& options) {
  if (options.theiler == 0) {
    throw std::invalid_argument("theiler: must be at least 1 (a network has no loops)");
  }
  // The resolved count is dropped; the call is here so that a bad thread count throws before any
  // work starts.
  resolve_threads(options.threads);
}

void check_space(const PhaseSpace& space, const RecurrenceRule& rule) {
  // measure divides by N for the mean clustering, so N = 0 has to stop here.
  if (space.size == 0) throw std::invalid_argument("network: the phase space has no vectors");
  check_rule(rule);
}

// Fills the degree-only measures from the degrees.
NetworkDegrees degrees_of(std::vector<std::size_t> degree) {
  NetworkDegrees d;
  const std::size_t n = degree.size();
  std::uint64_t ends = 0;
  d.recurrence_rate.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    ends += degree[i];
    d.recurrence_rate[i] =
        n > 1 ? static_cast<double>(degree[i]) / static_cast<double>(n - 1) : 0.0;
  }
  // An edge adds one to the degree at both of its ends, so the sum of the degrees is twice the
  // number of edges.
  d.edges = ends / 2;
  d.edge_density =
      n > 1 ? static_cast<double>(ends) / (static_cast<double>(n) * static_cast<double>(n - 1))
            : 0.0;
  d.degree = std::move(degree);
  return d;
}

// Returns the Pearson correlation of the degrees at the two ends of every edge, each edge taken
// in both directions, from exact integer sums (NaN when the denominator is 0).
double assortativity(const BitRows& rows, const std::vector<std::size_t>& degree, int threads) {
  // 64 bits are too few for the products below: a full graph of 2 * 10^4 nodes has about 4 * 10^8
  // ends and a cube sum near 1.6 * 10^17, whose product is about 6.4 * 10^25.
  __extension__ using Wide = __int128;
  const std::size_t n = rows.size(), words = rows.words();
  std::vector<std::uint64_t> neighbour_degrees(n, 0);
  parallel_for((n + 63) / 64, threads, [&](std::size_t block, int) {
    for (std::size_t i = block * 64; i < std::min(n, block * 64 + 64); ++i) {
      const std::uint64_t* r = rows.row(i);
      std::uint64_t sum = 0;
      for (std::size_t w = 0; w < words; ++w) {
        for (std::uint64_t bits = r[w]; bits != 0; bits &= bits - 1) {
          sum += degree[w * 64 + static_cast<std::size_t>(std::countr_zero(bits))];
        }
      }
      // Blocks write separate entries and the sums are integers, so the result does not depend on
      // the thread count.
      neighbour_degrees[i] = sum;
    }
  });
  Wide ends = 0, squares = 0, cubes = 0, products = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Wide k = static_cast<Wide>(degree[i]);
    ends += k;
    squares += k * k;
    cubes += k * k * k;
    products += k * static_cast<Wide>(neighbour_degrees[i]);
  }
  // Over directed edges, ends is the number of samples, squares the sum of the degrees at one end,
  // cubes the sum of their squares and products the sum of the degree products. Both ends have the
  // same variance, so no root is needed. A path of three nodes has degrees 1, 2, 1 and sums 4, 6,
  // 10 and 8: (32 - 36) / (40 - 36) = -1.
  const Wide numerator = ends * products - squares * squares;
  const Wide denominator = ends * cubes - squares * squares;
  if (denominator == 0) return std::numeric_limits<double>::quiet_NaN();
  return static_cast<double>(numerator) / static_cast<double>(denominator);
}

// Works on places, not vectors: entry p of the per-node results belongs to row p. The rows must
// have their final edges by now, since every measure is derived from them.
NetworkMeasures measure(const BitRows& rows, const NetworkOptions& options) {
  const std::size_t n = rows.size();
  const int threads = options.threads;
  NetworkMeasures m;
  NetworkGlobal& g = m.global;
  NetworkNodes& nodes = m.nodes;
  std::vector<std::size_t> degree(n);
  for (std::size_t i = 0; i < n; ++i) {
    degree[i] = static_cast<std::size_t>(detail::popcount_words(rows.row(i), rows.words()));
  }
  NetworkDegrees d = degrees_of(std::move(degree));
  g.nodes = n;
  g.edges = d.edges;
  g.edge_density = d.edge_density;
  nodes.degree = std::move(d.degree);
  nodes.recurrence_rate = std::move(d.recurrence_rate);

  // Component labels and assortativity report no progress and so are not counted as stages.
  const std::uint64_t stages = options.betweenness ? 3 : 2;
  const std::vector<std::uint64_t> triangles =
      detail::node_triangles(rows, threads, stage_progress(options.progress, 0, stages));
  std::uint64_t closed = 0, triples = 0;
  double clustering_sum = 0;
  nodes.clustering.assign(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    // The inner test keeps k - 1 from wrapping at k = 0; degrees 0 and 1 give no pairs and leave
    // the coefficient at 0.
    const std::uint64_t k = nodes.degree[i], pairs = k * (k - (k > 0 ? 1 : 0)) / 2;
    // A triangle is counted at each of its three corners, which supplies the factor 3 of the
    // transitivity.
    closed += triangles[i];
    triples += pairs;
    if (pairs > 0) {
      nodes.clustering[i] = static_cast<double>(triangles[i]) / static_cast<double>(pairs);
    }
    clustering_sum += nodes.clustering[i];
  }
  g.transitivity = triples > 0 ? static_cast<double>(closed) / static_cast<double>(triples) : 0.0;
  g.clustering = clustering_sum / static_cast<double>(n);

  const std::vector<detail::SourcePaths> paths =
      detail::source_paths(rows, threads, stage_progress(options.progress, 1, stages));
  std::uint64_t distance_sum = 0, ordered_pairs = 0;
  nodes.closeness.assign(n, 0.0);
  for (std::size_t s = 0; s < n; ++s) {
    const detail::SourcePaths& p = paths[s];
    distance_sum += p.distance_sum;
    // reached includes the source itself, so it is at least 1 and the subtraction cannot wrap.
    ordered_pairs += p.reached - 1;
    g.diameter = std::max<std::size_t>(g.diameter, p.eccentricity);
    if (p.distance_sum > 0 && n > 1) {
      const double others = static_cast<double>(p.reached - 1);
      // For N = 5, the end of a separate path of three nodes reaches 2 others at distances 1 and
      // 2: 2 / 3 * 2 / 4 = 1/3.
      nodes.closeness[s] =
          others / static_cast<double>(p.distance_sum) * others / static_cast<double>(n - 1);
    }
  }
  // A connected pair is seen from both of its ends, so it is counted twice. The mean path length
  // needs no halving, as its sum and its count are both doubled.
  g.connected_pairs = ordered_pairs / 2;
  g.average_path_length =
      ordered_pairs > 0 ? static_cast<double>(distance_sum) / static_cast<double>(ordered_pairs)
                        : std::numeric_limits<double>::quiet_NaN();

  const std::vector<std::uint32_t> labels = detail::component_labels(rows);
  std::vector<std::size_t> sizes;
  for (std::uint32_t label : labels) {
    // The labels have no gaps, so the final length of sizes is the number of components.
    if (label >= sizes.size()) sizes.resize(label + std::size_t{1}, 0);
    ++sizes[label];
  }
  g.components = sizes.size();
  for (std::size_t size : sizes) g.largest_component = std::max(g.largest_component, size);

  g.assortativity = assortativity(rows, nodes.degree, threads);

  if (options.betweenness) {
    nodes.betweenness =
        detail::ordered_betweenness(rows, threads, stage_progress(options.progress, 2, stages));
    // The divisor is twice the (N - 1)(N - 2) / 2 pairs of other nodes, for sums that take a pair
    // in both directions: with N = 5 it is 12 for 6 pairs. N <= 2 has no such pair and gives 0.
    const double scale =
        n > 2 ? 1.0 / (static_cast<double>(n - 1) * static_cast<double>(n - 2)) : 0.0;
    for (double& b : nodes.betweenness) b *= scale;
  }
  return m;
}

// Returns the measures of the plot `fill` gives on the vectors in `order` (node p is vector
// order[p]), the per-node measures put back in vector order. The loops are masked in the
// ordered plot; a wider window is cleared pair by pair through the order.
NetworkMeasures measure_in_order(const detail::TileFill& fill,
                                 const std::vector<std::size_t>& order,
                                 const NetworkOptions& options) {
  const std::size_t n = order.size();
  BitRows rows(n, n, fill, 1, options.threads);
  if (options.theiler > 1) {
    std::vector<std::size_t> place(n);
    // The inverse of order. The window is measured between vector indices, which the ordering has
    // scattered, so both indices must be turned into places first.
    for (std::size_t p = 0; p < n; ++p) place[order[p]] = p;
    for (std::size_t i = 0; i < n; ++i) {
      // Takes a pair once, from its lower index: with a window of 3, vector 5 is cut from 6 and 7.
      for (std::size_t j = i + 1; j < std::min(n, i + options.theiler); ++j) {
        rows.clear_pair(place[i], place[j]);
      }
    }
    // Must follow the last clear_pair and come before measure, whose triangles, paths and labels
    // read the sparse form of the rows.
    rows.index(options.threads);
  }
  NetworkMeasures m = measure(rows, options);
  const auto unorder = [&](auto& values) {
    // The copy is needed because writing to order[p] in place would overwrite values not yet
    // moved. The loop runs over the values' own length, so an empty betweenness stays empty.
    auto ordered = values;
    for (std::size_t p = 0; p < ordered.size(); ++p) values[order[p]] = ordered[p];
  };
  unorder(m.nodes.degree);
  unorder(m.nodes.recurrence_rate);
  unorder(m.nodes.clustering);
  unorder(m.nodes.closeness);
  unorder(m.nodes.betweenness);
  return m;
}

}  // namespace

NetworkMeasures network(const PhaseSpace& space, const RecurrenceRule& rule,
                        const NetworkOptions& options) {
  check_space(space, rule);
  check_options(options);
  // Tested before the ordering and the copy of the space, so that a plot over the limit fails
  // early.
  detail::check_rows_memory(detail::rows_bytes(space.size), options.memory_limit,
                            "network: the bit rows of " + std::to_string(space.size) + " vectors");
  const PhaseSpace* spaces[] = {&space};
  const std::vector<std::size_t> order = detail::locality_order(spaces);
  const PhaseSpace ordered = detail::reorder(space, order);
  return measure_in_order(detail::rule_tiles(ordered, ordered, rule), order, options);
}

NetworkMeasures joint_network(const PhaseSpace& a, const RecurrenceRule& rule_a,
                              const PhaseSpace& b, const RecurrenceRule& rule_b,
                              const NetworkOptions& options) {
  check_space(a, rule_a);
  check_space(b, rule_b);
  // Must come before locality_order, which takes the number of vectors from the first space and
  // reads the other at the same indices.
  if (a.size != b.size) {
    throw std::invalid_argument("joint network: the spaces have " + std::to_string(a.size) +
                                " and " + std::to_string(b.size) + " vectors");
  }
  check_options(options);
  detail::check_rows_memory(
      detail::rows_bytes(a.size), options.memory_limit,
      "joint network: the bit rows of " + std::to_string(a.size) + " vectors");
  const PhaseSpace* spaces[] = {&a, &b};
  // One order from the coordinates of both spaces; applying it to both keeps place p the same
  // vector in a and b.
  const std::vector<std::size_t> order = detail::locality_order(spaces);
  const PhaseSpace ordered_a = detail::reorder(a, order), ordered_b = detail::reorder(b, order);
  return measure_in_order(detail::joint_tiles(ordered_a, rule_a, ordered_b, rule_b), order,
                          options);
}

// The plot is symmetric, so its column counts are the degrees. They are taken on the space as
// given: the window applies to vector indices directly and nothing has to be put back in order.
NetworkDegrees network_degrees(const PhaseSpace& space, const RecurrenceRule& rule,
                               const NetworkOptions& options) {
  check_space(space, rule);
  check_options(options);
  return degrees_of(detail::column_counts(space.size, space.size,
                                          detail::rule_tiles(space, space, rule), options.theiler,
                                          options.threads));
}

}  // namespace rpcover
