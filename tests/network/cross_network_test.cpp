/*
 * Checks the cross network of two phase spaces against counts taken straight from pairwise
 * recurrence tests. The first test builds random pairs of spaces, tallies the cross edges in a
 * double loop, and compares degrees, density and both transitivities with the library's result.
 * The transitivity reference is a triple loop that serves both directions by swapping the spaces.
 * The second test pins the exact messages of two refusals.
 */
#include "network/cross_network.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using rpcover::Comparison;
using rpcover::Norm;
using rpcover::PhaseSpace;
using rpcover::RecurrenceRule;

// Returns T^XY from the definition: the sum over v in X and p != q in Y of A_vp A_pq A_qv over
// the sum of A_vp A_vq.
double dense_cross_transitivity(const PhaseSpace& x, const PhaseSpace& y,
                                const RecurrenceRule& rule_y, const RecurrenceRule& rule_xy) {
  // Each unordered pair {p, q} is visited in both orders, which doubles both sums and leaves the
  // ratio unchanged.
  double closed = 0, pairs = 0;
  for (std::size_t v = 0; v < x.size; ++v) {
    for (std::size_t p = 0; p < y.size; ++p) {
      if (!rpcover::is_recurrent(x, v, y, p, rule_xy)) continue;
      for (std::size_t q = 0; q < y.size; ++q) {
        if (q == p || !rpcover::is_recurrent(x, v, y, q, rule_xy)) continue;
        pairs += 1;
        closed += rpcover::is_recurrent(y, p, y, q, rule_y) ? 1 : 0;
      }
    }
  }
  // With no v linked to two different nodes of Y there is nothing to divide by, and the value is
  // 0, not NaN.
  return pairs > 0 ? closed / pairs : 0.0;
}

// Integer series hold only values from 0 to 4, so many distances tie, some of them exactly at a
// threshold of 1.
std::vector<double> series(std::size_t n, bool integers, std::mt19937& engine) {
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<double> s(n);
  for (double& v : s) v = integers ? std::floor(5 * u(engine)) : u(engine);
  return s;
}

// Cross degrees and cross-transitivity both ways against the definitions, over word edges and
// spaces of different sizes, with ties and with no cross edge at all.
TEST(CrossNetwork, MatchesTheDefinitions) {
  std::mt19937 engine(31);
  struct Case {
    std::size_t nx, ny;
    bool integers;
    double eps_xy;
  };
  // Sizes 63, 64, 65 and 129 lie around multiples of 64, the word edges; the last threshold, 1e-9,
  // leaves uniform points without links.
  const std::vector<Case> cases = {
      {1, 1, false, 0.3}, {63, 65, false, 0.2}, {64, 129, true, 1}, {100, 40, false, 1e-9}};
  for (const Case& c : cases) {
    // Embedding in dimension 2 with delay 1 uses up one value, so nx + 1 values give nx vectors.
    const PhaseSpace x = rpcover::embed(series(c.nx + 1, c.integers, engine), {2, 1});
    const PhaseSpace y = rpcover::embed(series(c.ny + 1, c.integers, engine), {2, 1});
    const RecurrenceRule rule_x{Norm::euclidean, Comparison::less_equal, 0.25};
    const RecurrenceRule rule_y{Norm::euclidean, Comparison::less_equal, 0.35};
    const RecurrenceRule rule_xy{Norm::euclidean, Comparison::less_equal, c.eps_xy};
    rpcover::NetworkOptions options;
    options.threads = 3;
    const auto m = rpcover::cross_network(x, rule_x, y, rule_y, rule_xy, options);
    const std::string label = std::to_string(c.nx) + "x" + std::to_string(c.ny);
    std::vector<std::size_t> degree_x(c.nx, 0), degree_y(c.ny, 0);
    std::uint64_t edges = 0;
    for (std::size_t v = 0; v < c.nx; ++v) {
      for (std::size_t q = 0; q < c.ny; ++q) {
        const bool linked = rpcover::is_recurrent(x, v, y, q, rule_xy);
        degree_x[v] += linked;
        degree_y[q] += linked;
        edges += linked;
      }
    }
    EXPECT_EQ(m.cross_degree_x, degree_x) << label;
    EXPECT_EQ(m.cross_degree_y, degree_y) << label;
    EXPECT_EQ(m.cross_edges, edges) << label;
    EXPECT_DOUBLE_EQ(m.cross_edge_density, double(edges) / double(c.nx * c.ny)) << label;
    EXPECT_NEAR(m.transitivity_xy, dense_cross_transitivity(x, y, rule_y, rule_xy), 1e-12) << label;
    // Swapping the spaces also swaps the inner rule: the pairs now lie in X, so rule_x decides
    // whether they are linked.
    EXPECT_NEAR(m.transitivity_yx, dense_cross_transitivity(y, x, rule_x, rule_xy), 1e-12) << label;
  }
}

TEST(CrossNetwork, RefusesBadInput) {
  const PhaseSpace x = rpcover::embed(std::vector<double>{0, 1, 2, 3});
  const PhaseSpace y = rpcover::embed(std::vector<double>{0, 1, 2, 3}, {2, 1});
  const RecurrenceRule rule{Norm::euclidean, Comparison::less, 1.5};
  rpcover::NetworkOptions tiny;
  tiny.memory_limit = 10;
  try {
    rpcover::cross_network(x, rule, y, rule, rule);
    ADD_FAILURE() << "no error for unequal dimensions";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "cross network: the spaces have dimensions 1 and 2");
  }
  try {
    // Passing x twice makes the dimensions agree, so the call gets as far as the memory check.
    rpcover::cross_network(x, rule, x, rule, rule, tiny);
    ADD_FAILURE() << "no error above the memory limit";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(),
                 "cross network: the bit rows of 4 and 4 vectors take 1 MB, above the memory "
                 "limit of 1 MB (memory_limit)");
  }
}

}  // namespace
