#include "network/recurrence_network.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/network/dense_network.hpp"
#include "tests/support/dense_plot.hpp"
#include "tests/support/sanitized.hpp"

namespace {

using rpcover::Comparison;
using rpcover::NetworkMeasures;
using rpcover::NetworkOptions;
using rpcover::Norm;
using rpcover::PhaseSpace;
using rpcover::RecurrenceRule;
using test_support::Adjacency;

// The adjacency of the plot of `space`: recurrent and |i - j| >= theiler.
Adjacency plot_adjacency(const PhaseSpace& space, const RecurrenceRule& rule, std::size_t theiler) {
  const RecurrenceMatrix plot = test_support::dense_plot(space, rule);
  const std::size_t n = space.size;
  Adjacency a(n, std::vector<bool>(n, false));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t gap = i > j ? i - j : j - i;
      a[i][j] = gap >= theiler && plot(Eigen::Index(i), Eigen::Index(j));
    }
  }
  return a;
}

void expect_close(double expected, double actual, const std::string& what) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << what << " = " << actual;
  } else {
    EXPECT_NEAR(expected, actual, 1e-12 * std::max(1.0, std::abs(expected))) << what;
  }
}

void expect_same(const NetworkMeasures& expected, const NetworkMeasures& actual,
                 const std::string& label) {
  const auto& e = expected.global;
  const auto& a = actual.global;
  EXPECT_EQ(e.nodes, a.nodes) << label;
  EXPECT_EQ(e.edges, a.edges) << label;
  EXPECT_EQ(e.diameter, a.diameter) << label;
  EXPECT_EQ(e.connected_pairs, a.connected_pairs) << label;
  EXPECT_EQ(e.components, a.components) << label;
  EXPECT_EQ(e.largest_component, a.largest_component) << label;
  expect_close(e.edge_density, a.edge_density, label + " density");
  expect_close(e.transitivity, a.transitivity, label + " transitivity");
  expect_close(e.clustering, a.clustering, label + " clustering");
  expect_close(e.average_path_length, a.average_path_length, label + " path length");
  if (std::isnan(e.assortativity)) {
    EXPECT_TRUE(std::isnan(a.assortativity)) << label;
  } else {
    EXPECT_NEAR(e.assortativity, a.assortativity, 1e-9) << label << " assortativity";
  }
  EXPECT_EQ(expected.nodes.degree, actual.nodes.degree) << label;
  ASSERT_EQ(actual.nodes.betweenness.size(), e.nodes) << label;
  for (std::size_t i = 0; i < e.nodes; ++i) {
    const std::string at = label + " node " + std::to_string(i);
    expect_close(expected.nodes.recurrence_rate[i], actual.nodes.recurrence_rate[i], at + " rate");
    expect_close(expected.nodes.clustering[i], actual.nodes.clustering[i], at + " clustering");
    expect_close(expected.nodes.closeness[i], actual.nodes.closeness[i], at + " closeness");
    EXPECT_NEAR(expected.nodes.betweenness[i], actual.nodes.betweenness[i],
                1e-11 * std::max(1.0, expected.nodes.betweenness[i]))
        << at << " betweenness";
  }
}

std::vector<double> uniform_series(std::size_t n, std::mt19937& engine) {
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<double> x(n);
  for (double& v : x) v = u(engine);
  return x;
}

// Small integers: many pairs at distance exactly eps and many at 0.
std::vector<double> integer_series(std::size_t n, std::mt19937& engine) {
  std::uniform_int_distribution<int> u(0, 6);
  std::vector<double> x(n);
  for (double& v : x) v = u(engine);
  return x;
}

// Three separated clusters and a few far outliers: several components, isolated nodes.
std::vector<double> cluster_series(std::size_t n, std::mt19937& engine) {
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = i % 11 == 5 ? 100.0 + 10.0 * double(i) : 10.0 * double(i % 3) + 2 * u(engine);
  }
  return x;
}

struct Case {
  const char* name;
  std::vector<double> (*series)(std::size_t, std::mt19937&);
  int dimension;
  RecurrenceRule rule;
  std::size_t theiler;
};

// Every measure against the dense reference, over word edges, ties, components, an empty and a
// full graph and a wider window.
TEST(RecurrenceNetwork, MatchesTheDenseReference) {
  const std::vector<Case> cases = {
      {"random", uniform_series, 2, {Norm::euclidean, Comparison::less, 0.15}, 1},
      {"random max", uniform_series, 3, {Norm::maximum, Comparison::less, 0.3}, 1},
      {"ties", integer_series, 2, {Norm::manhattan, Comparison::less_equal, 1}, 1},
      {"ties window", integer_series, 1, {Norm::euclidean, Comparison::less_equal, 0.5}, 4},
      {"components", cluster_series, 1, {Norm::euclidean, Comparison::less, 0.4}, 1},
      {"empty", uniform_series, 2, {Norm::euclidean, Comparison::less, 1e-9}, 1},
      {"full", uniform_series, 2, {Norm::euclidean, Comparison::less, 10}, 1},
  };
  std::vector<std::size_t> sizes = {1, 2, 3, 63, 64, 65, 129};
  if (!test_support::kSanitized) sizes.push_back(200);
  std::mt19937 engine(2404);
  for (const Case& c : cases) {
    for (std::size_t n : sizes) {
      const PhaseSpace space =
          rpcover::embed(c.series(n + std::size_t(c.dimension) - 1, engine), {c.dimension, 1});
      NetworkOptions options;
      options.theiler = c.theiler;
      options.betweenness = true;
      options.threads = 3;
      const std::string label = std::string(c.name) + " N=" + std::to_string(n);
      expect_same(test_support::dense_network(plot_adjacency(space, c.rule, c.theiler)),
                  rpcover::network(space, c.rule, options), label);
    }
  }
}

}  // namespace
