/*
 * Computes a straight-line fit and a correlation coefficient from centred sums of squares and
 * products, pairing y with x by index. Both loops run to the length of x, which is why a shorter y
 * is turned away first.
 */
#include "statistics/statistics.hpp"
#include "toolbox/numeric_constants.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

using rpcover::kNaN;

}  // namespace

std::pair<double, double> Statistics::regression_linear(const Series* x, const Series* y) {
  // Taken before the length check, so average's message can appear even when the result is NaN.
  const double xbar = average(x);
  const double ybar = average(y);
  if (y->size() < x->size()) {
    return {kNaN, kNaN};
  }
  double sxx = 0.0;
  double sxy = 0.0;
  for (std::size_t i = 0; i < x->size(); ++i) {
    const double dx = (*x)[i] - xbar;
    sxx += dx * dx;
    sxy += ((*y)[i] - ybar) * dx;
  }
  // For x = {0, 1, 2} and y = {1, 3, 5}, sxx is 2 and sxy is 4, giving slope 2 and intercept 1.
  const double slope = sxy / sxx;
  return {slope, ybar - slope * xbar};
}

double Statistics::corrcoef(const Series* x, const Series* y) {
  if (y->size() < x->size()) {
    return kNaN;
  }
  const auto n = static_cast<std::uint32_t>(x->size());
  double sum_x = 0.0;
  double sum_y = 0.0;
  for (std::uint32_t i = 0; i < n; ++i) {
    sum_x += (*x)[i];
    sum_y += (*y)[i];
  }
  const double mx = sum_x / n;
  const double my = sum_y / n;
  double sxx = 0.0;
  double syy = 0.0;
  double sxy = 0.0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const double dx = (*x)[i] - mx;
    const double dy = (*y)[i] - my;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  // n - 1 wraps on the 32-bit count for an empty x.
  const double dof = static_cast<double>(n - 1u);
  const double sx = std::sqrt(sxx / dof);
  const double sy = std::sqrt(syy / dof);
  // From two values on, dof cancels: dof * sx * sy equals sqrt(sxx * syy) up to rounding.
  return sxy / (dof * sx * sy);
}
