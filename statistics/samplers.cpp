/*
 * Turns uniform, gamma, chi-squared and normal draws into other variates by closed formulas or
 * rejection, and runs a Markov chain on the same sources. The order of the draws is part of each
 * result: swapping two of them changes what a given engine state produces.
 */
#include "signals/random_source.hpp"
#include "statistics/statistics.hpp"

#include <cmath>
#include <cstddef>
#include <limits>

void Statistics::randdir(double* out, const double* alpha, int n, double x) {
  for (int i = 0; i < n; ++i) {
    const double scale = x != 0.0 ? alpha[i] * x : alpha[i];
    out[i] = randgamma(1.0, scale);
  }
  double total = 0.0;
  for (int i = 0; i < n; ++i) {
    total += out[i];
  }
  // The total must be complete before this loop, which overwrites out in place.
  for (int i = 0; i < n; ++i) {
    out[i] /= total;
  }
}

double Statistics::randinvnormal(double mu, double lambda) {
  const double y = randchisq(1);
  const double x = (((0.5 * y) * mu * mu) / lambda + mu) -
                   std::sqrt((mu * mu) * y * y + ((4 * mu) * lambda) * y) * ((0.5 * mu) / lambda);
  const double u = randuniform(1.0);
  // x and mu * mu / x are the two roots of one quadratic. For mu = lambda = y = 1 they are about
  // 0.382 and 2.618, and the first is kept when u < 0.724.
  return u < mu / (mu + x) ? x : mu * mu / x;
}

double Statistics::randtriangular(double x) {
  // Separate statements fix which draw comes first; within one expression the evaluation order
  // would be unspecified.
  const double first = randuniform(1.0);
  const double second = randuniform(1.0);
  return (first - second) * x;
}

double Statistics::randpower(double p) { return std::pow(randuniform(1.0), p); }

double Statistics::randbeta(double a, double b) {
  if (!(a > 0.0) || !(b > 0.0) || std::isinf(a) || std::isinf(b)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  double p = 0.0;
  double q = 0.0;
  do {
    p = std::pow(randuniform(1.0), 1 / a);
    q = std::pow(randuniform(1.0), 1 / b);
  } while (p + q > 1);
  // With a = b = 1, draws of 0.3 and 0.5 pass the test and give 0.375.
  return p / (p + q);
}

double Statistics::randlogistic() {
  const double u = randuniform(1.0);
  return std::log(u / (1 - u));
}

std::vector<double> Statistics::randmcmc(unsigned int n, unsigned int burn, double sigma,
                                         double (*f)(double)) {
  // Formed on the 64-bit count so that burn > n is rejected by the container
  // rather than wrapping to a 32-bit count that might be allocated.
  std::vector<double> states(static_cast<std::size_t>(n) - static_cast<std::size_t>(burn));
  double x = randuniform(1.0) - 0.5;
  for (unsigned int i = 0; i < n; ++i) {
    const double y = randnormal(sigma) + x;
    const double r = f(y) / (f(x) + f(y));
    // A refused proposal leaves x as it was, and that state is recorded again below; repeats
    // belong to the sample.
    if (r > randuniform(1.0)) {
      x = y;
    }
    // With n = 5 and burn = 2, steps 2, 3 and 4 fill entries 0, 1 and 2.
    if (i >= burn) {
      states[i - burn] = x;
    }
  }
  return states;
}
