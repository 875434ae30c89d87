/*
 * Evaluates the normal and lognormal densities at a point, each as a scale factor times an
 * exponential; sigma must be positive.
 */
#include "statistics/statistics.hpp"
#include "toolbox/pi.hpp"

#include <cmath>

double Statistics::valnormal(double mu, double sigma, double x) {
  const double p = pi<double>();
  const double coefficient = (1.0 / std::sqrt(p + p)) / sigma;
  const double exponent = (-(x - mu)) * (x - mu) / ((sigma + sigma) * sigma);
  return std::exp(exponent) * coefficient;
}

double Statistics::vallognormal(double mu, double sigma, double x) {
  const double p = pi<double>();
  // The extra division by x comes from changing variable to log(x), which needs x above 0.
  const double coefficient = (1.0 / std::sqrt(p + p)) / sigma / x;
  const double l = std::log(x);
  const double exponent = (-(l - mu)) * (l - mu) / ((sigma + sigma) * sigma);
  return std::exp(exponent) * coefficient;
}
