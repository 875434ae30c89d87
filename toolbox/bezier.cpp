/*
 * Evaluates Bezier curves in the plane from their control points. bezier steps the parameter and
 * calls bezier_point, which sums the control points weighted by bezie_base.
 */
#include "toolbox/toolbox.hpp"

#include <cstdint>

namespace {

// Returns the binomial coefficient C(n, i) in doubles, for orders whose
// factorials do not fit 32 bits; every partial product is an exact integer
// as long as it stays below 2^53.
double binomial(int n, int i) {
  double coefficient = 1.0;
  for (int k = 1; k <= i; ++k) {
    // Multiplying before dividing keeps each step whole: C(13, 2) goes 1, 12, then 12 * 13 / 2 =
    // 78.
    coefficient = coefficient * (n - i + k) / k;
  }
  return coefficient;
}

}  // namespace

double C::bezie_base(int n, int i, double t) {
  if (i < 0 || i > n) {
    return 0.0;
  }
  double coefficient;
  // 12! = 479001600 is the last factorial that fits 32 bits; 13! would wrap.
  if (n <= 12) {
    const std::uint32_t denominator = factorial(i) * factorial(n - i);
    coefficient = static_cast<double>(factorial(n)) / static_cast<double>(denominator);
  } else {
    coefficient = binomial(n, i);
  }
  double ti = 1.0;
  for (int k = 0; k < i; ++k) {
    ti *= t;
  }
  double rest = 1.0;
  for (int k = 0; k < n - i; ++k) {
    rest *= 1 - t;
  }
  return coefficient * ti * rest;
}

Series C::bezier_point(const std::vector<Series>* controls, double t) {
  // An empty control list skips the loop and yields the origin.
  Series point{0.0, 0.0};
  const int n = static_cast<int>(controls->size()) - 1;
  for (int i = 0; i <= n; ++i) {
    const double b = bezie_base(n, i, t);
    const Series& control = (*controls)[static_cast<std::size_t>(i)];
    // at() throws for a control point with fewer than two coordinates.
    point[0] += control.at(0) * b;
    point[1] += control.at(1) * b;
  }
  return point;
}

std::vector<Series> C::bezier(const std::vector<Series>* controls, double from, double to,
                              double step) {
  std::vector<Series> points;
  for (double t = from; to >= t;) {
    points.push_back(bezier_point(controls, t));
    const double next = t + step;
    // A step that is zero, negative, NaN or too small to change t would otherwise loop forever.
    if (!(next > t)) {
      break;
    }
    t = next;
  }
  return points;
}
