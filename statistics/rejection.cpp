#include "signals/random_source.hpp"
#include "statistics/statistics.hpp"
#include "toolbox/numeric_constants.hpp"
#include "toolbox/pi.hpp"

#include <cmath>

// Rejection samplers: each starts from a pair that fails its test, then draws
// the proposal v before the test value u until u <= g(v).

namespace {

using rpcover::kNaN;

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

// Returns the first proposal v that passes u <= accept(v), where each round
// draws v from propose() and then u uniform on [0, u_bound); (v, u) is the
// failing pair the search starts from.
template <class Propose, class Accept>
double rejection(double v, double u, Propose propose, double u_bound, Accept accept) {
  while (!(u <= accept(v))) {
    v = propose();
    u = randuniform(u_bound);
  }
  return v;
}

}  // namespace

double Statistics::randsincos() {
  return rejection(
      0.0, 2.0, [] { return randuniform(pi<double>() / 2); }, 2.0,
      [](double v) { return (2 * std::cos(v)) * std::sin(v); });
}

double Statistics::randline(double x) {
  if (unusable_bound(x)) {
    return kNaN;
  }
  return rejection(
      0.0, 10.0, [x] { return randuniform(x); }, 2 / x,
      [x](double v) { return (2 * v) * (1 / x) * (1 / x); });
}

double Statistics::randsin(double x) {
  if (unusable_bound(x)) {
    return kNaN;
  }
  return rejection(
      0.0, 2.0, [x] { return randuniform(x); }, 1.0, [](double v) { return std::sin(v); });
}

double Statistics::randcircle() {
  return rejection(
      0.0, 2.0, [] { return randuniform(2.0) - 1; }, 1.0,
      [](double v) { return std::sqrt(1 - v * v); });
}

double Statistics::randmaxwell(double T) {
  if (unusable_bound(T)) {
    return kNaN;
  }
  constexpr double M = 2.150537634408602e22;
  constexpr double k = 1.38e-23;
  const double bound = 5 * std::sqrt((k + k) * T * M);
  return rejection(
      0.0, 1.0, [bound] { return randuniform(bound); }, 1.0,
      [T](double v) { return maxwell_density(v, T); });
}
