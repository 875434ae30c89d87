#pragma once

// The exact nearest neighbour of every delay vector of a series, outside a Theiler window.

#include <cmath>
#include <cstddef>
#include <vector>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "toolbox/progress.hpp"

namespace rpcover::detail {

// One vector's nearest neighbour: its index (`none` when it has none) and the distance in
// compared form (squared for the Euclidean norm).
struct Neighbour {
  static constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::size_t index = none;
  double distance = 0;
};

// Returns a distance in compared form as the distance itself (the root of the Euclidean one).
inline double plain_distance(double compared, Norm norm) {
  return norm == Norm::euclidean ? std::sqrt(compared) : compared;
}

// Returns, for each of the first `count` vectors i of `space` (count <= space.size, not
// checked), the vector j among those first `count` with |i - j| >= theiler (theiler >= 1) nearest
// to it in `norm` (compared_distance of phase/); of several at the same distance the lowest j. With
// `positive_only` vectors at distance 0 are passed over. A vector without such a neighbour gets
// Neighbour::none. The search is exact (a k-d tree whose pruning is widened a little beyond the
// distance found, so rounding never prunes a candidate) and equals a brute-force scan bit for bit,
// for any thread count; `threads` and `progress` (called after each block of queries) as in
// parallel_for.
std::vector<Neighbour> nearest_neighbours(const PhaseSpace& space, std::size_t count, Norm norm,
                                          std::size_t theiler, bool positive_only, int threads,
                                          const ProgressCallback& progress = {});

}  // namespace rpcover::detail
