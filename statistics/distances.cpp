/*
 * Measures how far apart two series of equal length are, pairing values by index; the size checks
 * come first because the loops index both by the length of one.
 */
#include "statistics/statistics.hpp"
#include "toolbox/warn_and_exit.hpp"

#include <cmath>
#include <cstddef>

double Statistics::kantrovichmetric(const Series* x, const Series* y) {
  if (x->size() != y->size()) {
    rpcover::detail::warn_and_exit("Error at km. Different size of inputs");
  }
  double cx = 0.0;
  double cy = 0.0;
  double total = 0.0;
  for (std::size_t i = 0; i < x->size(); ++i) {
    // The running sums carry unmatched mass forward, so {1, 0, 0} against {0, 0, 1} adds 1, 1 and
    // 0 for a total of 2.
    cx += (*x)[i];
    cy += (*y)[i];
    total += std::abs(cx - cy);
  }
  return total;
}

double Statistics::norm(const Series* a, const Series* b, int p) {
  if (a->size() != b->size() || p <= 0) {
    rpcover::detail::warn_and_exit("Error at norm.");
  }
  const double power = static_cast<double>(p);
  double total = 0.0;
  for (std::size_t i = 0; i < a->size(); ++i) {
    total += std::pow((*a)[i] - (*b)[i], power);
  }
  return std::pow(total, 1.0 / p);
}
