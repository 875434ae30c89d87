#pragma once

#include <cstdint>
#include <limits>

#include "phase/phase_space.hpp"
#include "phase/threshold.hpp"

namespace rpcover::detail {

// The bit patterns [lo, hi] of the compared distances a pass of the rate search looks for
// (lo > hi: none).
struct KeyRange {
  std::uint64_t lo = 0, hi = std::numeric_limits<std::uint64_t>::max();
};

// Returns the eps and rate of rate q (in (0, 1]) on the recurrence plot of `rows` (cols null)
// or the cross plot of `rows` against `*cols`, with the search started in `start` instead of
// the bounds the public search samples from the plot. Bounds are only a guess: whatever `start`
// holds (below the rank, above it, around it, or empty), the result is the one resolve_threshold
// and resolve_cross_threshold give for the rate, bit for bit. Throws std::invalid_argument where
// no cell lies outside the window.
ResolvedThreshold resolve_rate_from(double q, const PhaseSpace& rows, const PhaseSpace* cols,
                                    Norm norm, Comparison comparison,
                                    const ThresholdOptions& options, KeyRange start);

}  // namespace rpcover::detail
