#pragma once

// Returns pi converted to T; pi<double>() is 3.141592653589793.
template <class T>
constexpr T pi() {
  return static_cast<T>(3.141592653589793238462643383279502884L);
}
