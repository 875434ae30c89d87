#pragma once

// The Lorenz system's x (sigma 10, rho 28, beta 8/3, dt 0.01), its first 1000 steps of
// transient left out.

#include <vector>

#include "signals/deterministic_series.hpp"

inline std::vector<double> lorenz_x(int n) {
  std::vector<double> x = setchaos_lorentz(n + 1000, 10, 28, 8.0 / 3, 0.01, 1, 1, 1);
  x.erase(x.begin(), x.begin() + 1000);
  return x;
}
