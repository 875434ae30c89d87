#pragma once

// The tiles of a corridor rule: a cell is recurrent when it is within the outer threshold and
// not within the inner one. Both edges are compared with the rule's comparison, in compared
// form, from one distance per cell (the several-threshold kernels), so the bits equal
// is_recurrent under the corridor rule.

#include <cstdint>

#include "phase/detail/block_bounds.hpp"
#include "phase/detail/recurrence_tile.hpp"
#include "phase/recurrence_rule.hpp"

namespace rpcover::detail {

// The two edges of a corridor in compared form (inner <= outer).
struct CorridorEdges {
  double inner = 0, outer = 0;
};

// Returns the compared edges of `rule` (a corridor rule; the inner edge of another rule is 0).
CorridorEdges corridor_edges(const RecurrenceRule& rule);

// Returns the plan that computes every block of a tile.
TilePlan every_block();

// Plans a corridor tile: the blocks empty at the outer edge and those full at the inner edge
// are settled empty (neither can hold a corridor cell), those full at the outer edge and empty
// at the inner one full, every other block is to be computed. Returns false when every block
// is settled empty. Conservative as plan_tile is.
bool plan_corridor_tile(const BlockBounds& rows, const BlockBounds& cols, const TileSpan& tile,
                        Norm norm, Comparison comparison, const CorridorEdges& edges,
                        TilePlan& plan);

// Writes the 64 column words of the corridor tile as RecurrenceTileKernel does, computing the
// distances of the blocks `plan` marks for computing only; its full blocks are set, the others
// written clear.
void corridor_tile_words(const TileSpan& tile, Norm norm, Comparison comparison,
                         const CorridorEdges& edges, const TilePlan& plan, std::uint64_t* words);

// Writes the 64 column words of the tile under `rule`, every block computed: the recurrence
// tile kernel for a plain rule, corridor_tile_words for a corridor.
void rule_tile_words(const TileSpan& tile, const RecurrenceRule& rule, std::uint64_t* words);

}  // namespace rpcover::detail
