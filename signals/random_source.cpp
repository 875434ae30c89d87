/*
 * Each draw builds its distribution afresh, so mt is the only state carried from one call to the
 * next.
 */
#include "signals/random_source.hpp"

#include <cstdint>
#include <ctime>

std::mt19937 mt(static_cast<std::uint32_t>(std::time(nullptr)));

double randuniform(double x) {
  std::uniform_real_distribution<double> uniform(0.0, x);
  return uniform(mt);
}

int randuniform(int a) {
  std::uniform_int_distribution<int> uniform(0, a);
  return uniform(mt);
}
