#include "signals/random_source.hpp"
#include "statistics/statistics.hpp"
#include "toolbox/pi.hpp"

#include <cmath>
#include <limits>

// Rejection samplers: each starts from a pair that fails its test, then draws
// the proposal v before the test value u until u <= g(v).

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A bound that would make the rejection loop run forever.
bool unusable_bound(double x) { return !(x > 0.0) || std::isinf(x); }

// The Maxwell-Boltzmann speed density at temperature T.
double maxwell_density(double v, double T) {
  constexpr double m = 4.65e-23;
  constexpr double k = 1.38e-23;
  const double p = pi<double>();
  return ((p * 4) * v * v) * std::pow(m / ((p + p) * k * T), 1.5) *
         std::exp((-m * v * v) / ((k + k) * T));
}

}  // namespace

double Statistics::randsincos() {
  double v = 0.0;
  double u = 2.0;
  while (!(u <= (2 * std::cos(v)) * std::sin(v))) {
    v = randuniform(pi<double>() / 2);
    u = randuniform(2.0);
  }
  return v;
}

double Statistics::randline(double x) {
  if (unusable_bound(x)) {
    return kNaN;
  }
  double v = 0.0;
  double u = 10.0;
  while (!(u <= (2 * v) * (1 / x) * (1 / x))) {
    v = randuniform(x);
    u = randuniform(2 / x);
  }
  return v;
}

double Statistics::randsin(double x) {
  if (unusable_bound(x)) {
    return kNaN;
  }
  double v = 0.0;
  double u = 2.0;
  while (!(u <= std::sin(v))) {
    v = randuniform(x);
    u = randuniform(1.0);
  }
  return v;
}

double Statistics::randcircle() {
  double v = 0.0;
  double u = 2.0;
  while (!(u <= std::sqrt(1 - v * v))) {
    v = randuniform(2.0) - 1;
    u = randuniform(1.0);
  }
  return v;
}

double Statistics::randmaxwell(double T) {
  if (unusable_bound(T)) {
    return kNaN;
  }
  constexpr double M = 2.150537634408602e22;
  constexpr double k = 1.38e-23;
  const double bound = 5 * std::sqrt((k + k) * T * M);
  double v = 0.0;
  double u = 1.0;
  while (!(u <= maxwell_density(v, T))) {
    v = randuniform(bound);
    u = randuniform(1.0);
  }
  return v;
}
