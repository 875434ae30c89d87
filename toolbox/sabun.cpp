/*
 * Computes adjacent differences with the standard algorithm into a presized result.
 */
#include "toolbox/sabun.hpp"

#include <numeric>

Series sabun(const Series& data) {
  Series differences(data.size());
  std::adjacent_difference(data.begin(), data.end(), differences.begin());
  return differences;
}
