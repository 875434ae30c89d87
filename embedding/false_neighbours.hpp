#pragma once

// Choosing the dimension of an embedding by false nearest neighbours (Kennel, Brown and
// Abarbanel 1992).

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "phase/recurrence_rule.hpp"
#include "toolbox/progress.hpp"

namespace rpcover {

struct FalseNeighbourOptions {
  int delay = 1;                // tau >= 1
  int max_dimension = 10;       // m runs 1 ... max_dimension
  double r_tol = 10;            // distance criterion, > 0
  double a_tol = 2;             // size criterion, > 0
  std::size_t theiler = 1;      // neighbours j of i need |i - j| >= theiler (1: all but i)
  double threshold = 0.01;      // the suggested m is the first with share < threshold, (0, 1]
  Norm norm = Norm::euclidean;  // the distances R_m and R_{m+1}
  int threads = 0;              // as in parallel_for (0: every core)
  ProgressCallback progress{};  // as in parallel_for, over the whole run (m stages)
};

// The false neighbours at one dimension m: the shares (0 ... 1) of the vectors whose nearest
// neighbour is false by the distance criterion, by the size criterion and by either.
struct FalseNeighbourRow {
  int dimension = 0;
  std::size_t vectors = 0;  // N - m tau, the vectors taking part
  double distance_share = 0;
  double size_share = 0;
  double share = 0;
};

struct FalseNeighbours {
  std::vector<FalseNeighbourRow> rows;  // m = 1 ... max_dimension
  std::optional<int> suggested;         // none when no share falls below the threshold
};

// Returns the false-neighbour shares for m = 1 ... max_dimension. At m the vectors taking part
// are those that exist at m + 1: y_i = (x_i, x_{i+tau}, ..., x_{i+(m-1)tau}) for
// i = 0 ... N - m tau - 1. Each finds its nearest neighbour y_j among them, |i - j| >= theiler,
// at distance R_m in `norm` (Euclidean by default, as in the paper); of equal distances the
// lowest j. With d = |x_{i+m tau} - x_{j+m tau}| and R_{m+1} the distance of the two vectors
// extended by that coordinate, the neighbour is false by distance when d > r_tol R_m (so at
// R_m = 0 whenever d > 0) and by size when R_{m+1} > a_tol R_A, R_A the standard deviation of
// the whole series (divisor N). The search is exact and reproducible bit for bit for any
// thread count. Throws std::invalid_argument naming the parameter for delay, max_dimension or
// theiler below 1, r_tol or a_tol not above 0, threshold outside (0, 1], a non-finite sample,
// and a series shorter than max_dimension tau + 2 theiler.
FalseNeighbours false_nearest_neighbours(std::span<const double> series,
                                         const FalseNeighbourOptions& options = {});

}  // namespace rpcover
