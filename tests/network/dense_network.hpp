/*
 * Computes reference values for every network measure from an adjacency matrix, favouring
 * directness over speed. dense_network fills the degrees first, because clustering and
 * assortativity read them, then runs one breadth-first search per node for distances and
 * components, and takes betweenness from brandes at the end. The matrix must be symmetric with a
 * false diagonal, since edges are counted from both ends and halved.
 */
#pragma once

// The plain measures of a graph given as a dense adjacency matrix, by the textbook algorithms:
// neighbour pairs for triangles, a queue per source for distances, Brandes with predecessor
// lists. For checking the bit-row code.

#include <cmath>
#include <cstddef>
#include <deque>
#include <limits>
#include <vector>

#include "network/network_measures.hpp"

namespace test_support {

using Adjacency = std::vector<std::vector<bool>>;

// Returns the distances from s (-1 where unreachable).
inline std::vector<long> bfs_distances(const Adjacency& a, std::size_t s) {
  const std::size_t n = a.size();
  // The -1 also marks a node as not yet visited, so each node enters the queue once.
  std::vector<long> d(n, -1);
  std::deque<std::size_t> queue{s};
  d[s] = 0;
  while (!queue.empty()) {
    const std::size_t u = queue.front();
    queue.pop_front();
    for (std::size_t v = 0; v < n; ++v) {
      if (a[u][v] && d[v] < 0) {
        d[v] = d[u] + 1;
        queue.push_back(v);
      }
    }
  }
  return d;
}

// Returns the betweenness of every node over ordered pairs (Brandes with predecessor lists).
inline std::vector<double> brandes(const Adjacency& a) {
  const std::size_t n = a.size();
  std::vector<double> b(n, 0.0);
  for (std::size_t s = 0; s < n; ++s) {
    std::vector<std::vector<std::size_t>> pred(n);
    std::vector<double> sigma(n, 0.0), delta(n, 0.0);
    std::vector<long> d(n, -1);
    std::vector<std::size_t> stack;
    std::deque<std::size_t> queue{s};
    sigma[s] = 1;
    d[s] = 0;
    while (!queue.empty()) {
      const std::size_t u = queue.front();
      queue.pop_front();
      stack.push_back(u);
      for (std::size_t v = 0; v < n; ++v) {
        if (!a[u][v]) continue;
        if (d[v] < 0) {
          d[v] = d[u] + 1;
          queue.push_back(v);
        }
        // Not an else branch: the edge that first discovers v must also add its paths. In a
        // square, the corner opposite s gets sigma 2, one from each neighbour.
        if (d[v] == d[u] + 1) {
          sigma[v] += sigma[u];
          pred[v].push_back(u);
        }
      }
    }
    // Popping in reverse order of discovery handles the farthest nodes first, so delta[w] is
    // complete before it is passed on to the predecessors of w.
    while (!stack.empty()) {
      const std::size_t w = stack.back();
      stack.pop_back();
      for (std::size_t v : pred[w]) delta[v] += sigma[v] / sigma[w] * (1 + delta[w]);
      if (w != s) b[w] += delta[w];
    }
  }
  return b;
}

// Returns every measure of the graph, straight from the definitions.
inline rpcover::NetworkMeasures dense_network(const Adjacency& a) {
  const std::size_t n = a.size();
  rpcover::NetworkMeasures m;
  auto& g = m.global;
  auto& nodes = m.nodes;
  g.nodes = n;
  nodes.degree.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) nodes.degree[i] += a[i][j] ? 1u : 0u;
    g.edges += nodes.degree[i];
    nodes.recurrence_rate.push_back(n > 1 ? double(nodes.degree[i]) / double(n - 1) : 0.0);
  }
  g.edges /= 2;
  g.edge_density = n > 1 ? 2.0 * double(g.edges) / (double(n) * double(n - 1)) : 0.0;

  double closed = 0, triples = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double links = 0;
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t k = j + 1; k < n; ++k) links += a[i][j] && a[i][k] && a[j][k] ? 1 : 0;
    }
    // Computed in double, so degree 0 cannot wrap around in k - 1; nodes of degree 0 or 1 get
    // clustering 0 and still count in the mean.
    const double k = double(nodes.degree[i]), pairs = k * (k - 1) / 2;
    nodes.clustering.push_back(pairs > 0 ? links / pairs : 0.0);
    g.clustering += nodes.clustering.back() / double(n);
    // A triangle is counted once at each of its three corners, which matches triples, where it
    // also supplies three.
    closed += links;
    triples += pairs > 0 ? pairs : 0;
  }
  g.transitivity = triples > 0 ? closed / triples : 0.0;

  double sum = 0, pairs = 0;
  std::vector<long> component(n, -1);
  for (std::size_t s = 0; s < n; ++s) {
    const std::vector<long> d = bfs_distances(a, s);
    double own = 0, reached = 0;
    for (std::size_t t = 0; t < n; ++t) {
      // Skips both the source itself, at distance 0, and unreachable nodes, at -1.
      if (d[t] <= 0) continue;
      own += double(d[t]);
      reached += 1;
      g.diameter = std::max(g.diameter, std::size_t(d[t]));
    }
    sum += own;
    pairs += reached;
    // Inverse mean distance times the share of other nodes reached. With n = 5 and two nodes
    // reached at distances 1 and 2, this is 2/3 * 2/4 = 1/3.
    nodes.closeness.push_back(own > 0 ? reached / own * reached / double(n - 1) : 0.0);
    // The first node without a label opens a new component, and everything its search reached
    // belongs to it.
    if (component[s] < 0) {
      std::size_t size = 0;
      for (std::size_t t = 0; t < n; ++t) {
        if (d[t] >= 0) {
          component[t] = long(g.components);
          ++size;
        }
      }
      ++g.components;
      g.largest_component = std::max(g.largest_component, size);
    }
  }
  // Each connected pair was counted from both ends, hence the half; the mean path length needs
  // none, as its sum is doubled too.
  g.connected_pairs = std::uint64_t(pairs / 2);
  g.average_path_length = pairs > 0 ? sum / pairs : std::numeric_limits<double>::quiet_NaN();

  // Pearson over the ends of every edge, both directions.
  double sx = 0, sxx = 0, sxy = 0, count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      if (!a[i][j]) continue;
      const double x = double(nodes.degree[i]), y = double(nodes.degree[j]);
      sx += x;
      sxx += x * x;
      sxy += x * y;
      count += 1;
    }
  }
  // Taking both directions gives the two ends the same mean and variance. A path of three nodes
  // has mean 1.5, variance 0.25 and covariance -0.25, so the result is -1. Without edges, or with
  // all degrees equal, it is NaN.
  const double mean = sx / count, var = sxx / count - mean * mean;
  g.assortativity = count > 0 && var > 0 ? (sxy / count - mean * mean) / var
                                         : std::numeric_limits<double>::quiet_NaN();

  nodes.betweenness = brandes(a);
  // Divides by the number of ordered pairs of other nodes; below three nodes there are none.
  for (double& b : nodes.betweenness) b = n > 2 ? b / (double(n - 1) * double(n - 2)) : 0.0;
  return m;
}

}  // namespace test_support
