/*
 * Rescales samples linearly in two passes, one finding the extremes and one mapping.
 */
#pragma once

// Definition of the member template C::vectornormalize; included by
// toolbox/toolbox.hpp after the class.

#include <cstdint>

template <class T>
Series C::vectornormalize(const std::vector<T>* input, double first, double second) {
  const std::uint32_t n = static_cast<std::uint32_t>(input->size());
  Series result(n);
  if (n == 0) {
    return result;
  }
  double mx = static_cast<double>((*input)[0]);
  double mn = mx;
  for (std::uint32_t i = 1; i < n; ++i) {
    const double v = static_cast<double>((*input)[i]);
    if (v > mx) {
      mx = v;
    }
    if (v < mn) {
      mn = v;
    }
  }
  // Input (2, 4, 6) with first 1 and second 0 gives scale 0.25 and the result (0, 0.5, 1).
  const double scale = (first - second) / (mx - mn);
  for (std::uint32_t i = 0; i < n; ++i) {
    result[i] = (static_cast<double>((*input)[i]) - mn) * scale + second;
  }
  return result;
}
