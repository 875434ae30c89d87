#pragma once

// The recurrence network of a phase space and the network of a joint plot.

#include "network/network_measures.hpp"
#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"

namespace rpcover {

// Returns the global and per-node measures of the recurrence network of `space` under `rule`:
// edge (i, j) when i and j are recurrent and |i - j| >= options.theiler. The plot is held as
// bit rows (N ceil(N / 64) 8-byte words); a plot above options.memory_limit throws
// std::invalid_argument saying so (network_degrees needs no rows). Also throws
// std::invalid_argument naming the parameter for an empty space, an eps that is not finite and
// above 0, a theiler window of 0 and negative threads. Unreachable pairs are left out of the
// path length and the diameter (see NetworkGlobal). Every result is the same for any thread
// count: the counts are integers and the floating-point sums run in a fixed order.
NetworkMeasures network(const PhaseSpace& space, const RecurrenceRule& rule,
                        const NetworkOptions& options = {});

// Returns the measures of the network of the joint plot: edge (i, j) when i and j are recurrent
// both in `a` under rule_a and in `b` under rule_b (same number of vectors; a mismatch throws
// std::invalid_argument). Otherwise as network().
NetworkMeasures joint_network(const PhaseSpace& a, const RecurrenceRule& rule_a,
                              const PhaseSpace& b, const RecurrenceRule& rule_b,
                              const NetworkOptions& options = {});

// Returns the degrees, local recurrence rates, edges and edge density of the recurrence network,
// counting the plot tile by tile in O(N) memory whatever N (memory_limit and betweenness are not
// read). Throws as network() does.
NetworkDegrees network_degrees(const PhaseSpace& space, const RecurrenceRule& rule,
                               const NetworkOptions& options = {});

}  // namespace rpcover
