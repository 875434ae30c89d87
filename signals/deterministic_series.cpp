/*
 * Builds each series by feeding a rule its own last output or by stepping angles. The chaotic
 * generators pass a step function to one shared loop, which hands each stored x back to get the
 * next. Coordinates the caller never sees, such as y and z, are locals captured by reference, so
 * they advance once per call of the step.
 */
#include "signals/deterministic_series.hpp"

#include <cmath>
#include <cstddef>

namespace {

// Fills s from s[0] = x0 by x' = step(x); hidden coordinates live in `step`.
template <class Step>
Series iterate_from(Series s, double x0, Step step) {
  // An empty Series has no slot for x0, so the return must come before s[0] is written.
  if (s.empty()) {
    return s;
  }
  s[0] = x0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    s[i] = step(s[i - 1]);
  }
  return s;
}

}  // namespace

Series setchaos_logistic(int n, double r, double x0) {
  return iterate_from(rpcover::detail::zeroed_series(n), x0,
                      [r](double x) { return (x * r) * (1 - x); });
}

Series setchaos_henon(int n, double a, double b, double x0, double y0) {
  double y = y0;
  return iterate_from(rpcover::detail::zeroed_series(n), x0, [&](double x) {
    const double next = (1 - (x * a) * x) + b * y;
    y = next;
    return next;
  });
}

Series setchaos_tbmap(int n, double a, double b, double c, double d, double x0, double y0) {
  double y = y0;
  return iterate_from(rpcover::detail::zeroed_series(n), x0, [&](double x) {
    const double next = ((x * x - y * y) + x * a) + b * y;
    y = d * y + ((2 * next) * y + next * c);
    return next;
  });
}

Series setchaos_tentmap(int n, double x0) {
  // With a slope of exactly 2, doubling shifts bits out of the double until an orbit started in
  // [0, 1] lands on 0.
  const double slope = 1.999999999;
  return iterate_from(rpcover::detail::zeroed_series(n), x0,
                      [slope](double x) { return x < 0.5 ? slope * x : slope * (1 - x); });
}

Series setchaos_lorentz(int n, double sigma, double rho, double beta, double dt, double x0,
                        double y0, double z0) {
  double y = y0;
  double z = z0;
  return iterate_from(rpcover::detail::zeroed_series(n), x0, [&](double x) {
    // All three increments come from the old x, y and z, so y and z may change only after dz is
    // known. From (1, 1, 1) with sigma 10, rho 28 and dt 0.01, dx is 0 and dy is 0.26, so sample 1
    // is still 1.
    const double dx = (sigma * y - x * sigma) * dt;
    const double dy = ((x * rho - y) - x * z) * dt;
    const double dz = (x * y - beta * z) * dt;
    y += dy;
    z += dz;
    return x + dx;
  });
}

Series setchaos_rossler(int n, double a, double b, double c, double dt, double x0, double y0,
                        double z0) {
  double y = y0;
  double z = z0;
  return iterate_from(rpcover::detail::zeroed_series(n), x0, [&](double x) {
    const double dx = (-y - z) * dt;
    const double dy = (a * y + x) * dt;
    const double dz = ((x - c) * z + b) * dt;
    y += dy;
    z += dz;
    return x + dx;
  });
}

Series setchaos_circle(int n, double k, double x0) {
  const auto f = [k](double x) {
    // The peak is |k| at x = 0.5, and both x = 0 and x = 1 give 0, so |k| <= 1 keeps the orbit
    // inside [0, 1].
    return std::sqrt(((1 - ((x - 0.5) * (x - 0.5)) / 0.25) * k) * k);
  };
  return iterate_from(rpcover::detail::zeroed_series(n), f(x0), f);
}

Series setlinear_sine(int n, double step) {
  Series s = rpcover::detail::zeroed_series(n);
  double phase = 0.0;
  for (double& v : s) {
    v = std::sin(phase);
    phase += step;
  }
  return s;
}

Series setlinear_torus(int n, int coordinate, double r, double R, double step1, double step2) {
  Series s = rpcover::detail::zeroed_series(n);
  double theta = 0.0;
  double phi = 0.0;
  for (double& v : s) {
    // An unknown coordinate matches no branch below and leaves v at the zero it was created with.
    const double ring = std::cos(phi) * r + R;
    if (coordinate == 0) {
      v = std::cos(theta) * ring;
    } else if (coordinate == 1) {
      v = std::sin(theta) * ring;
    } else if (coordinate == 2) {
      v = std::sin(phi) * r;
    }
    theta += step1;
    phi += step2;
  }
  return s;
}
