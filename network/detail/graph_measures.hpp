#pragma once

// The graph algorithms of the network measures, on bit rows of a symmetric plot without loops
// (row j's bits are the neighbours of node j). Every result is the same for any thread count.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "network/detail/bit_rows.hpp"
#include "toolbox/progress.hpp"

namespace rpcover::detail {

// `progress` in node_triangles, source_paths and ordered_betweenness is parallel_for's, over
// their blocks of nodes.

// Returns the triangles through every node: half the sum over its neighbours j of the common
// neighbours |N(i) AND N(j)|.
std::vector<std::uint64_t> node_triangles(const BitRows& rows, int threads,
                                          const ProgressCallback& progress = {});

// The shortest-path distances from one source to the nodes it reaches.
struct SourcePaths {
  std::uint64_t distance_sum = 0;  // over the reached nodes
  std::uint32_t reached = 0;       // reached nodes, the source itself included
  std::uint32_t eccentricity = 0;  // the largest distance to a reached node
};

// Returns the paths of every source, by breadth-first searches of 64 consecutive sources at once
// (one bit set per source). Fastest when consecutive nodes are near one another (see
// locality_order): a node then lies in few distinct levels of one batch.
std::vector<SourcePaths> source_paths(const BitRows& rows, int threads,
                                      const ProgressCallback& progress = {});

// Returns the component of every node, numbered 0, 1, ... in the order of their smallest node.
std::vector<std::uint32_t> component_labels(const BitRows& rows);

// Returns the betweenness of every node (Brandes), unnormalised: the sum over ordered pairs
// (s, t) of other nodes of the share of their shortest paths through the node.
std::vector<double> ordered_betweenness(const BitRows& rows, int threads,
                                        const ProgressCallback& progress = {});

}  // namespace rpcover::detail
