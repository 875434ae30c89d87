#pragma once

// The results and settings of a recurrence network: the plot read as the adjacency matrix of an
// undirected graph, vectors as nodes and recurrences as edges, without loops.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolbox/progress.hpp"

namespace rpcover {

// The bit rows of N = 2 * 10^4 vectors take 50 MB; the default limit holds them and a little more.
inline constexpr std::size_t kNetworkMemoryLimit = std::size_t{64} << 20;

// Settings of a recurrence network.
struct NetworkOptions {
  // Pairs with |i - j| < theiler are no edge. 1 (the default) removes only the loops, so the
  // edge density equals the recurrence rate; a larger window also removes the edges between
  // vectors close in time (the density still counts their pairs, so it is then below the
  // recurrence rate of the same window).
  std::size_t theiler = 1;
  bool betweenness = false;  // compute the betweenness of every node (Brandes), which costs most
  // Bytes the bit rows of the plot (N ceil(N / 64) words) may take. The list of the words that
  // are not 0 comes on top: 12 bytes each, a few per row for a recurrence plot of a smooth
  // attractor (14 of 157 for the Lorenz benchmark), all of them for a full graph.
  std::size_t memory_limit = kNetworkMemoryLimit;
  int threads = 0;  // 0: all cores
  // Called through the triangles, the shortest paths and the betweenness (equal stages of the
  // run); returning false throws Cancelled.
  ProgressCallback progress{};
};

// The measures of the whole graph. Pairs are unordered; "connected" means joined by a path.
struct NetworkGlobal {
  std::size_t nodes = 0;
  std::uint64_t edges = 0;
  double edge_density = 0;  // 2 edges / (N (N - 1)); 0 for N = 1
  double transitivity = 0;  // 3 triangles / connected triples; 0 without a triple
  double clustering = 0;    // mean of the local coefficients over all N nodes (0 at degree < 2)
  double average_path_length = 0;     // mean shortest path over connected pairs; NaN without one
  std::size_t diameter = 0;           // longest shortest path over connected pairs; 0 without one
  std::uint64_t connected_pairs = 0;  // pairs joined by a path (unreachable pairs are left out)
  std::size_t components = 0;         // connected components, isolated nodes included
  std::size_t largest_component = 0;  // nodes in the largest one
  double assortativity = 0;  // Pearson correlation of the degrees at either end of an edge;
                             // NaN without edges or when all ends have one degree
};

// The measures of every node, one entry per vector.
struct NetworkNodes {
  std::vector<std::size_t> degree;
  std::vector<double> recurrence_rate;  // degree / (N - 1); 0 for N = 1
  std::vector<double> clustering;       // edges among the neighbours / (k (k - 1) / 2); 0 at k < 2
  // (r - 1) / (sum of the distances to the r - 1 reachable nodes), scaled by (r - 1) / (N - 1)
  // so that nodes of small components do not look central; 0 for an isolated node.
  std::vector<double> closeness;
  // Shortest paths between other nodes through the node (each pair's paths sharing one), over
  // the (N - 1)(N - 2) / 2 pairs of other nodes; all 0 for N <= 2. Empty unless asked for.
  std::vector<double> betweenness;
};

struct NetworkMeasures {
  NetworkGlobal global;
  NetworkNodes nodes;
};

// What needs only the degrees, computed in O(N) memory however large the plot.
struct NetworkDegrees {
  std::uint64_t edges = 0;
  double edge_density = 0;
  std::vector<std::size_t> degree;
  std::vector<double> recurrence_rate;
};

}  // namespace rpcover
