#pragma once

// An order of the vectors of a phase space in which vectors near one another in the space are
// near one another in the order, so that the rows of the plot in that order have few words that
// are not 0, and 64 consecutive nodes are sources of one breadth-first search close together.

#include <cstddef>
#include <span>
#include <vector>

#include "phase/phase_space.hpp"

namespace rpcover::detail {

// Returns the vectors of the spaces (of one size; their coordinates read side by side) cut in
// halves along the coordinate of widest spread, then each half again, down to blocks of at most
// 64 vectors; the halves split at multiples of 64 vectors so that a block is one word of a row.
// order[p] is the vector at place p. Deterministic: ties go by vector index.
std::vector<std::size_t> locality_order(std::span<const PhaseSpace* const> spaces);

// Returns `space` with vector p being vector order[p] of `space`.
PhaseSpace reorder(const PhaseSpace& space, const std::vector<std::size_t>& order);

}  // namespace rpcover::detail
