#pragma once

// The inter-system measures of two coupled recurrence networks: the network of X (the vectors of
// one space), that of Y (another space of the same dimension), and the cross edges between them,
// node v of X and node q of Y linked when they are recurrent in the cross plot.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "network/network_measures.hpp"
#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"

namespace rpcover {

struct CrossNetworkMeasures {
  std::uint64_t cross_edges = 0;
  double cross_edge_density = 0;  // cross edges / (N_X N_Y)
  // T^XY: over the nodes v of X, the pairs p != q of v's cross neighbours in Y that are linked in
  // Y's network, as a share of all such pairs; 0 without a pair. T^YX likewise from Y into X.
  double transitivity_xy = 0;
  double transitivity_yx = 0;
  std::vector<std::size_t> cross_degree_x;  // per node of X: its cross neighbours in Y
  std::vector<std::size_t> cross_degree_y;  // per node of Y: its cross neighbours in X
};

// Returns the cross measures of `x` under rule_x, `y` under rule_y and the cross plot of x
// against y under rule_xy (no Theiler window: the systems are different; each network leaves out
// only its loops). Both spaces must have the same dimension (else std::invalid_argument); they may
// differ in size. The bit rows of the two networks and of the cross plot both ways are held;
// above options.memory_limit it refuses with a message, as network() does. options.theiler and
// options.betweenness are not read. The same for any thread count.
CrossNetworkMeasures cross_network(const PhaseSpace& x, const RecurrenceRule& rule_x,
                                   const PhaseSpace& y, const RecurrenceRule& rule_y,
                                   const RecurrenceRule& rule_xy,
                                   const NetworkOptions& options = {});

}  // namespace rpcover
