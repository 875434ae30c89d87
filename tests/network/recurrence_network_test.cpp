#include "network/recurrence_network.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "phase/threshold.hpp"
#include "signals/deterministic_series.hpp"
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

// The result does not depend on the thread count, bit for bit (floating-point sums included).
TEST(RecurrenceNetwork, SameForAnyThreadCount) {
  std::mt19937 engine(77);
  const PhaseSpace space = rpcover::embed(uniform_series(301, engine), {2, 1});
  const RecurrenceRule rule{Norm::euclidean, Comparison::less, 0.12};
  NetworkOptions options;
  options.betweenness = true;
  options.threads = 1;
  const NetworkMeasures one = rpcover::network(space, rule, options);
  for (int threads : {2, 5}) {
    options.threads = threads;
    const NetworkMeasures many = rpcover::network(space, rule, options);
    EXPECT_EQ(one.nodes.closeness, many.nodes.closeness);
    EXPECT_EQ(one.nodes.betweenness, many.nodes.betweenness);
    EXPECT_EQ(one.nodes.clustering, many.nodes.clustering);
    EXPECT_EQ(one.global.average_path_length, many.global.average_path_length);
    EXPECT_EQ(one.global.assortativity, many.global.assortativity);
  }
}

// The joint network is the network of the AND of the two plots.
TEST(RecurrenceNetwork, JointNetworkMatchesTheDenseReference) {
  std::mt19937 engine(5);
  for (std::size_t n : {1u, 64u, 130u}) {
    const PhaseSpace a = rpcover::embed(uniform_series(n + 1, engine), {2, 1});
    const PhaseSpace b = rpcover::embed(integer_series(n, engine));
    const RecurrenceRule rule_a{Norm::euclidean, Comparison::less, 0.3};
    const RecurrenceRule rule_b{Norm::maximum, Comparison::less_equal, 1};
    Adjacency joint = plot_adjacency(a, rule_a, 2);
    const Adjacency other = plot_adjacency(b, rule_b, 2);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) joint[i][j] = joint[i][j] && other[i][j];
    }
    NetworkOptions options;
    options.theiler = 2;
    options.betweenness = true;
    expect_same(test_support::dense_network(joint),
                rpcover::joint_network(a, rule_a, b, rule_b, options),
                "joint N=" + std::to_string(n));
  }
}

// The streamed degrees equal those of the rows, and beyond the memory limit only they are given.
TEST(RecurrenceNetwork, DegreesNeedNoRows) {
  std::mt19937 engine(9);
  const PhaseSpace space = rpcover::embed(integer_series(200, engine), {2, 2});
  const RecurrenceRule rule{Norm::manhattan, Comparison::less_equal, 2};
  for (std::size_t theiler : {1u, 3u}) {
    NetworkOptions options;
    options.theiler = theiler;
    const NetworkMeasures full = rpcover::network(space, rule, options);
    options.memory_limit = 1000;
    const rpcover::NetworkDegrees streamed = rpcover::network_degrees(space, rule, options);
    EXPECT_EQ(full.nodes.degree, streamed.degree);
    EXPECT_EQ(full.nodes.recurrence_rate, streamed.recurrence_rate);
    EXPECT_EQ(full.global.edges, streamed.edges);
    EXPECT_EQ(full.global.edge_density, streamed.edge_density);
    try {
      rpcover::network(space, rule, options);
      ADD_FAILURE() << "no refusal above the memory limit";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(),
                   "network: the bit rows of 198 vectors take 1 MB, above the memory limit of 1 "
                   "MB (memory_limit)");
    }
  }
}

TEST(RecurrenceNetwork, RefusesBadInput) {
  const PhaseSpace space = rpcover::embed(std::vector<double>{0, 1, 2, 3});
  const PhaseSpace shorter = rpcover::embed(std::vector<double>{0, 1, 2});
  const RecurrenceRule rule{Norm::euclidean, Comparison::less, 1.5};
  NetworkOptions no_window, bad_threads;
  no_window.theiler = 0;
  bad_threads.threads = -1;
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { rpcover::network(PhaseSpace{}, rule); }, "network: the phase space has no vectors"},
      {[&] {
         rpcover::network(space, {Norm::euclidean, Comparison::less, 0});
       },
       "eps"},
      {[&] { rpcover::network(space, rule, no_window); }, "theiler"},
      {[&] { rpcover::network_degrees(space, rule, no_window); }, "theiler"},
      {[&] { rpcover::network(space, rule, bad_threads); }, "threads"},
      {[&] { rpcover::joint_network(space, rule, shorter, rule); },
       "joint network: the spaces have 4 and 3 vectors"},
  };
  for (const auto& [call, message] : cases) {
    try {
      call();
      ADD_FAILURE() << "no error for " << message;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

// A periodic orbit sampled evenly is a ring of nodes each linked to its k nearest on either side,
// whose clustering is 3 (k - 1) / (2 (2k - 1)) at every node (Watts & Strogatz, Nature 393, 440
// (1998)), tending to the 3/4 of one-dimensional sets (Donges, Heitzig, Donner & Kurths,
// Phys. Rev. E 85, 046105 (2012)). On a circle of radius 1 the mean shortest path is the mean arc
// pi/2 over the longest arc one edge spans, a little under eps for a Euclidean eps: so within
// [pi / (2 eps), 1.1 pi / (2 eps)].
TEST(RecurrenceNetwork, SineOrbitMatchesTheRingValues) {
  const std::size_t period = 2000;
  const Series sine = setlinear_sine(int(period + period / 4), 2 * M_PI / double(period));
  const PhaseSpace circle =
      rpcover::embed(std::vector<double>(sine.begin(), sine.end()), {2, int(period / 4)});
  for (double eps : {0.1, 0.2}) {
    const NetworkMeasures m = rpcover::network(circle, {Norm::euclidean, Comparison::less, eps});
    const double k = double(m.nodes.degree[0]) / 2;
    EXPECT_EQ(m.nodes.degree, std::vector<std::size_t>(period, m.nodes.degree[0])) << eps;
    EXPECT_NEAR(m.global.transitivity, 3 * (k - 1) / (2 * (2 * k - 1)), 1e-12) << eps;
    EXPECT_NEAR(m.global.clustering, 3 * (k - 1) / (2 * (2 * k - 1)), 1e-12) << eps;
    EXPECT_NEAR(m.global.transitivity, 0.75, 0.02) << eps;
    EXPECT_EQ(m.global.components, 1u);
    EXPECT_GE(m.global.average_path_length, M_PI / 2 / eps) << eps;
    EXPECT_LE(m.global.average_path_length, 1.1 * M_PI / 2 / eps) << eps;
    EXPECT_TRUE(std::isnan(m.global.assortativity)) << "undefined for a regular graph";
  }
}

// The Lorenz attractor (x component, m = 3, tau = 0.15 time units), maximum norm, at a recurrence
// rate of 5 %, where the network is connected. Each edge spans less than eps, so a path of L edges
// spans less than L eps and the mean path length is above the mean distance over eps; the field
// reports it close to that ratio (Donner, Zou, Donges, Marwan & Kurths, New J. Phys. 12, 033025
// (2010)): here within 1.5 times it.
TEST(RecurrenceNetwork, LorenzPathLengthFollowsTheMeanDistance) {
  const std::size_t n = 2000;  // fewer vectors leave the 5 % network in pieces
  const Series steps = setchaos_lorentz(int((n + 1006) * 5), 10, 28, 8.0 / 3, 0.01, 1, 1, 1);
  std::vector<double> x(n + 6);
  for (std::size_t k = 0; k < x.size(); ++k) x[k] = steps[(k + 1000) * 5];
  const PhaseSpace space = rpcover::embed(x, {3, 3});
  const std::span<const double> column(x);
  RecurrenceRule rule{Norm::maximum, Comparison::less, 0};
  rule.eps = rpcover::resolve_threshold({rpcover::ThresholdMode::rate, 0.05}, {&column, 1}, space,
                                        rule.norm, rule.comparison)
                 .eps;
  const NetworkMeasures m = rpcover::network(space, rule);
  ASSERT_EQ(m.global.components, 1u);
  double sum = 0;
  for (std::size_t i = 0; i < space.size; ++i) {
    for (std::size_t j = i + 1; j < space.size; ++j) {
      sum += rpcover::compared_distance(space, i, space, j, Norm::maximum);
    }
  }
  const double ratio = sum / double(m.global.connected_pairs) / rule.eps;
  EXPECT_GT(m.global.average_path_length, ratio);
  EXPECT_LT(m.global.average_path_length, 1.5 * ratio);
  EXPECT_NEAR(m.global.edge_density, 0.05, 0.001);
}

}  // namespace
