#pragma once

// The exact nearest neighbour of every delay vector of a series, outside a Theiler window.

#include <cstddef>
#include <span>
#include <vector>

#include "phase/recurrence_rule.hpp"

namespace rpcover::detail {

// The delay vectors taking part in a search: vector i is (x_i, x_{i+delay}, ...,
// x_{i+(dimension-1)delay}) for i in [0, count); count + (dimension-1)delay must not exceed
// the series length (not checked).
struct DelayVectors {
  std::span<const double> series;
  std::size_t count = 0;
  std::size_t dimension = 1;
  std::size_t delay = 1;
};

// One vector's nearest neighbour: its index (`none` when it has none) and the distance in
// compared form (squared for the Euclidean norm).
struct Neighbour {
  static constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::size_t index = none;
  double distance = 0;
};

// Returns the distance of delay vectors i and j in compared form: the squared differences
// (Euclidean) or absolute differences (Manhattan) summed over the coordinates in order, or
// the largest absolute difference (maximum).
double compared_distance(const DelayVectors& vectors, std::size_t i, std::size_t j, Norm norm);

// Returns, for every vector i, the vector j with |i - j| >= theiler (theiler >= 1) nearest to
// it in `norm`; of several at the same distance the lowest j. With `positive_only` vectors at
// distance 0 are passed over. A vector without such a neighbour gets Neighbour::none. The
// search is exact (a k-d tree whose pruning is widened a little beyond the distance found, so
// rounding never prunes a candidate) and equals a brute-force scan bit for bit, for any
// thread count; `threads` as in parallel_for.
std::vector<Neighbour> nearest_neighbours(const DelayVectors& vectors, Norm norm,
                                          std::size_t theiler, bool positive_only, int threads);

}  // namespace rpcover::detail
