#include "toolbox/toolbox.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Converts an integral-valued double to int, saturating at the int limits
// and mapping NaN to 0.
int saturate_to_int(double v) {
  if (std::isnan(v)) {
    return 0;
  }
  if (v >= 2147483648.0) {
    return INT_MAX;
  }
  if (v < -2147483648.0) {
    return INT_MIN;
  }
  return static_cast<int>(v);
}

}  // namespace

bool C::issame(double a, double b, double tolerance) { return tolerance >= std::fabs(a - b); }

double C::sigmoid(double x, double gain) { return 1.0 / (1.0 + std::exp((-x) * gain)); }

int C::int45(double x) {
  const double up = std::ceil(x) - x;
  const double down = x - std::floor(x);
  return saturate_to_int(down > up ? std::ceil(x) : std::floor(x));
}

int C::ipow(int base, int exponent) {
  return saturate_to_int(
      std::trunc(std::pow(static_cast<double>(base), static_cast<double>(exponent))));
}

int C::gcd(int a, int b) {
  while (b != 0) {
    // Every int is divisible by -1; asking the hardware would overflow for INT_MIN.
    const int remainder = b == -1 ? 0 : a % b;
    a = b;
    b = remainder;
  }
  return a;
}

int C::ngcd(const std::vector<int>* values) {
  if (values->empty()) {
    return 0;
  }
  int result = (*values)[0];
  for (std::size_t i = 1; i < values->size() && result != 1; ++i) {
    result = gcd((*values)[i], result);
  }
  return result;
}

double C::deg2rad(double degrees) { return pi<double>() * (degrees / 180.0); }

double C::rad2deg(double radians) { return (radians * 180.0) / pi<double>(); }

double C::log_n(double x, double base) { return std::log(x) / std::log(base); }

Series C::solve2(double a, double b, double c) {
  Series roots(4, 0.0);
  if (a != 0.0 || std::isnan(a)) {
    b /= a;
    c /= a;
    if (c != 0.0) {
      const double h = b / 2.0;
      const double disc = h * h - c;
      if (disc > 0) {
        // The root of larger magnitude first, the other from their product:
        // neither is formed as a difference of nearly equal values.
        const double r = h > 0 ? -h - std::sqrt(disc) : std::sqrt(disc) - h;
        roots = {r, 0.0, c / r, 0.0};
      } else if (disc < 0) {
        roots = {-h, std::sqrt(-disc), -h, -std::sqrt(-disc)};
      } else {
        roots = {-h, 0.0, -h, 0.0};
      }
    } else {
      roots[0] = -b;
    }
  } else if (b != 0.0) {
    roots[0] = (-c) / b;
  } else {
    roots.clear();
  }
  return roots;
}

double C::solve3_cuberoot(double x) {
  if (x == 0) {
    return 0;
  }
  if (std::isnan(x)) {
    return x;
  }
  const double a = std::fabs(x);
  double s = a > 1 ? a : 1.0;
  double prev;
  do {
    prev = s;
    s = (s + s + a / (s * s)) / 3.0;
  } while (prev > s);
  return x > 0 ? prev : -prev;
}

Series C::solve3(double a, double b, double c, double d) {
  b /= a * 3.0;
  c /= a;
  d /= a;
  const double p = b * b - c / 3.0;
  const double q = ((c - (b + b) * b) * b - d) / 2.0;
  const double disc = q * q - p * p * p;
  if (disc == 0) {
    const double r = solve3_cuberoot(q);
    return {2 * r - b, -r - b};
  }
  if (disc > 0) {
    const double u =
        q > 0 ? solve3_cuberoot(std::sqrt(disc) + q) : solve3_cuberoot(q - std::sqrt(disc));
    const double v = p / u;
    return {u + v - b, -0.5 * (u + v) - b, 1.7320508075688772 * std::fabs(u - v) / 2.0};
  }
  const double s = std::sqrt(p);
  // Rounding can push the cosine a hair beyond 1 near a double root; acos
  // would then give NaN instead of the nearly coincident roots.
  const double cosine = q / (p * s);
  const double theta = std::acos(std::isnan(cosine) ? cosine : std::clamp(cosine, -1.0, 1.0));
  const double pi_ = pi<double>();
  return {2 * s * std::cos(theta / 3) - b, 2 * s * std::cos((pi_ + pi_ + theta) / 3) - b,
          2 * s * std::cos((pi_ * 4.0 + theta) / 3) - b};
}
