/*
 * Produces variates straight from the standard library's distributions, nearly all through one
 * helper that builds the distribution, draws once from the shared engine mt and discards it. The
 * two piecewise variates build theirs directly from iterators over the caller's arrays. Nothing
 * but the engine's state carries over from one call to the next.
 */
#include "signals/random_source.hpp"
#include "statistics/statistics.hpp"

#include <random>

// Each variate builds its standard distribution for one draw from mt.

namespace {

// The caller names the distribution and the argument types are deduced, so an int and a double can
// be mixed, as randbinomial does. Arguments pass unchecked to the constructor, whose preconditions
// apply.
template <class Distribution, class... Args>
auto draw(Args... args) {
  Distribution distribution(args...);
  return distribution(mt);
}

}  // namespace

double Statistics::randchisq(unsigned int n) {
  return draw<std::chi_squared_distribution<double>>(static_cast<double>(n));
}

double Statistics::randlognormal(double m, double s) {
  return draw<std::lognormal_distribution<double>>(m, s);
}

double Statistics::randt(double n) { return draw<std::student_t_distribution<double>>(n); }

// The parameter is a rate, not a mean: l = 2 gives draws averaging 0.5.
double Statistics::randexp(double l) { return draw<std::exponential_distribution<double>>(l); }

// The second parameter is a scale, not a rate: a = 2 and b = 3 give a mean of 6.
double Statistics::randgamma(double a, double b) {
  return draw<std::gamma_distribution<double>>(a, b);
}

double Statistics::randcauchy(double a, double b) {
  return draw<std::cauchy_distribution<double>>(a, b);
}

double Statistics::randf(double m, double n) {
  return draw<std::fisher_f_distribution<double>>(m, n);
}

double Statistics::randweibull(double a, double b) {
  return draw<std::weibull_distribution<double>>(a, b);
}

double Statistics::randextreme(double a, double b) {
  return draw<std::extreme_value_distribution<double>>(a, b);
}

double Statistics::rand_piecewise_constant(const std::array<double, 3>* bounds,
                                           const std::array<double, 2>* weights) {
  // Three bounds make two intervals, and one weight is read for each. Bounds {0, 1, 3} with
  // weights {1, 3} pick [0, 1) a quarter of the time, whatever the interval widths.
  std::piecewise_constant_distribution<double> distribution(bounds->begin(), bounds->end(),
                                                            weights->begin());
  return distribution(mt);
}

double Statistics::rand_piecewise_linear(const std::array<double, 3>* bounds,
                                         const std::array<double, 3>* densities) {
  // Here one density is read per bound, hence three. Bounds {0, 1, 2} with densities {0, 1, 0}
  // form a triangle peaking at 1.
  std::piecewise_linear_distribution<double> distribution(bounds->begin(), bounds->end(),
                                                          densities->begin());
  return distribution(mt);
}

int Statistics::randpoisson(double mean) { return draw<std::poisson_distribution<int>>(mean); }

int Statistics::randgeometric(double p) { return draw<std::geometric_distribution<int>>(p); }

// This distribution is not a template and its result is already bool.
bool Statistics::randbernoulli(double p) { return draw<std::bernoulli_distribution>(p); }

int Statistics::randbinomial(int t, double p) {
  return draw<std::binomial_distribution<int>>(t, p);
}

int Statistics::randnbinomial(int k, double p) {
  return draw<std::negative_binomial_distribution<int>>(k, p);
}
