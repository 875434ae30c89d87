#pragma once

// The series of the field's speed protocol: the x component of the Rossler system (a = b = 0.25,
// c = 4; forward Euler steps of 0.005, every 10th kept, so one sample per 0.05 time units; the
// first 1000 samples dropped).

#include <cstddef>
#include <vector>

#include "signals/deterministic_series.hpp"

namespace rpcover_bench {

// Returns the first n samples of the protocol's series.
inline std::vector<double> rossler_x(std::size_t n) {
  constexpr std::size_t kKeep = 10, kDrop = 1000;
  const Series steps =
      setchaos_rossler(static_cast<int>((n + kDrop) * kKeep), 0.25, 0.25, 4.0, 0.005, 1, 1, 0);
  std::vector<double> x(n);
  for (std::size_t k = 0; k < n; ++k) x[k] = steps[(k + kDrop) * kKeep];
  return x;
}

}  // namespace rpcover_bench
