#pragma once

// The class Statistics: descriptive statistics, random variates, regression,
// distances, densities and fitting. It holds no data; every method reads only
// its arguments and, for random variates, the process engine mt. This header
// declares every method; the definitions live in one source file per family.

#include "statistics/norm.hpp"
#include "toolbox/series.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Statistics {
 public:
  // ---- Descriptive statistics ---------------------------------------------
  //
  // average, weightaverage, sum, variance and stdev each print the line
  // "Error at statistics." when their data holds fewer than two values and
  // then compute regardless; nested calls print once per level.

  // Returns the sum of the values divided by n; NaN for an empty Series.
  double average(const Series* data);

  // Returns (sum of x^p)^(1/p) / n, with the C library's pow (negative x and
  // odd p give negative terms; a fractional outer power of a negative sum is
  // NaN).
  double weightaverage(const Series* data, int p);

  // Returns the values summed in order from 0.0.
  double sum(const Series* data);

  // Returns the sample variance with divisor n - 1 taken on the unsigned count:
  // NaN for one value, 0 for an empty Series (the divisor wraps to 2^64 - 1).
  double variance(const Series* data);

  // Returns the square root of variance(data).
  double stdev(const Series* data);

  // Returns the middle element of the sorted data, or the mean of the two
  // middle elements for an even count; NaN for an empty Series.
  double median(const Series* data);

  // Returns the smallest element (first found on ties, comparing with <); an
  // empty sequence yields NaN for floating-point T and T{} otherwise.
  template <class T>
  T min(const std::vector<T>* data);

  // Returns the largest element (first found on ties, comparing with <); an
  // empty sequence yields NaN for floating-point T and T{} otherwise.
  template <class T>
  T max(const std::vector<T>* data);

  // Returns trunc((hi - lo) / width) + 1 bin counts; bin k counts the values
  // in [lo + k*width, lo + (k+1)*width), the last bin also those equal to hi.
  // Values outside [lo, hi] and NaN are skipped. lo == hi takes the range
  // from min(data) and max(data). width 0 picks Scott's rule,
  // 3.5 * stdev(data) * n^(-1/3); when that is 0 or NaN (fewer than two
  // values, or all equal) the width falls back to 1. hi < lo, a negative or
  // NaN width, or a bin count that is not finite yield no bins; a count too
  // large to allocate throws (std::length_error past the container's limit,
  // std::bad_alloc below it).
  std::vector<std::uint32_t> histgram(double lo, double hi, double width, const Series* data);

  // Returns the counts of histgram divided by the bin width (not by n): a
  // frequency per unit of x. For width 0 the division uses the width the
  // counts were made with (Scott's rule or its fallback of 1).
  std::vector<double> histgramdensity(double lo, double hi, double width, const Series* data);

  // Returns (s[n/2 + k] - s[n/2 - k]) / 2 over the sorted data s, with
  // k = trunc(n * p / 2): half the spread of the central fraction p (negative
  // for a negative p). Indices past either end are clamped to the first or
  // last element, so p >= 1 gives half the full spread; an empty Series or a
  // NaN p yields NaN.
  double range(double p, const Series* data);

  // Returns stdev(data) * k.
  double range_k(double k, const Series* data);

  // Divides every element by the sum of all elements, in place (a zero sum
  // gives infinities or NaN).
  void probabilitynormalize(Series* data);

  // Returns the mean over i < n - lag of (x[i+lag] - mean)(x[i] - mean) / var,
  // var the sample variance; lag 0 gives (n - 1) / n, lag n NaN. A lag below
  // 0 or above n yields NaN (after the usual average and variance calls).
  double autocorr(const Series* data, int lag);

  // Returns n Series, Series i being the data without element i, the others
  // in input order; an empty Series yields none. Draws nothing.
  std::vector<Series> makebootstrapdata(const Series* data);

  // Returns one signal per sample (+1 above, -1 below, 0 otherwise) from a
  // smoothed z-score peak detector over moving windows of `lag` filtered
  // values; entries 0..lag are 0. n <= lag + 2, or a negative lag, yields an
  // empty sequence. threshold < 1e-5 becomes stdev(data); influence < 1e-5
  // becomes 0.5.
  std::vector<std::int32_t> zscore(const Series& data, int lag, double threshold, double influence);

  // ---- Random variates ----------------------------------------------------

  // Returns a normal draw with mean 0 and standard deviation sigma from mt,
  // through a distribution object built for this one draw (no spare variate
  // is kept). sigma must be > 0.
  double randnormal(double sigma);

  // The variates below draw from mt, through a standard distribution built
  // for the one draw, or through randuniform and randnormal. U(x) stands for
  // randuniform(x). Parameters outside a distribution's domain are the
  // caller's concern unless a comment says otherwise.

  // Returns a chi-squared draw with n degrees of freedom.
  double randchisq(unsigned int n);

  // Returns a log-normal draw whose logarithm has mean m and deviation s.
  double randlognormal(double m, double s);

  // Returns a Student t draw with n degrees of freedom.
  double randt(double n);

  // Returns an angle in [0, pi/2) with density proportional to sin 2t, by
  // rejection (proposal U(pi/2), test U(2.0)).
  double randsincos();

  // Returns a value in [0, x) with density 2v / x^2, by rejection (proposal
  // U(x), test U(2/x)). A bound that is not finite and positive yields NaN.
  double randline(double x);

  // Returns a value in [0, x) with density proportional to sin v, by
  // rejection (proposal U(x), test U(1.0)); x up to pi. A bound that is not
  // finite and positive yields NaN. Tiny bounds take about 2/x proposals.
  double randsin(double x);

  // Returns a value in [-1, 1) with density proportional to sqrt(1 - v^2),
  // by rejection (proposal U(2.0) - 1, test U(1.0)).
  double randcircle();

  // Returns an exponential draw with rate l (mean 1/l).
  double randexp(double l);

  // Returns a Maxwell-Boltzmann speed at temperature T kelvin (particle mass
  // 4.65e-23, Boltzmann constant 1.38e-23) by rejection: proposal uniform
  // below five times the most probable speed, test U(1.0) against the density
  // itself. A T that is not finite and positive yields NaN.
  double randmaxwell(double T);

  // Returns a gamma draw with shape a and scale b.
  double randgamma(double a, double b);

  // Writes n positive values summing to 1 into out: out[i] is a gamma draw
  // with shape 1 and scale alpha[i] * x (alpha[i] when x is 0), then all are
  // divided by their sum. n <= 0 writes nothing.
  void randdir(double* out, const double* alpha, int n, double x);

  // Returns a Cauchy draw with location a and scale b.
  double randcauchy(double a, double b);

  // Returns an inverse Gaussian draw with mean mu and shape lambda (Michael,
  // Schucany and Haas: one randchisq(1), then one U(1.0)).
  double randinvnormal(double mu, double lambda);

  // Returns (U(1.0) - U(1.0)) * x, the first draw minus the second: a
  // triangular density on (-x, x) peaking at 0.
  double randtriangular(double x);

  // Returns U(1.0) raised to the power p; in [0, 1) for p > 0, +inf for a
  // draw of 0 with p < 0.
  double randpower(double p);

  // Returns a beta(a, b) draw in [0, 1] by Johnk's method (pairs of U(1.0)
  // powers until their sum is at most 1); the expected number of pairs grows
  // quickly with a + b. a or b not finite and positive yields NaN.
  double randbeta(double a, double b);

  // Returns a standard logistic draw log(u / (1 - u)), u = U(1.0); -inf for
  // a draw of 0.
  double randlogistic();

  // Returns a Fisher F draw with m and n degrees of freedom.
  double randf(double m, double n);

  // Returns a Weibull draw with shape a and scale b.
  double randweibull(double a, double b);

  // Returns an extreme-value (Gumbel) draw with location a and scale b.
  double randextreme(double a, double b);

  // Returns a draw in [bounds[0], bounds[2]) that falls in [bounds[0],
  // bounds[1]) or [bounds[1], bounds[2]) with probability proportional to
  // that interval's weight, uniformly within it.
  double rand_piecewise_constant(const std::array<double, 3>* bounds,
                                 const std::array<double, 2>* weights);

  // Returns a draw in [bounds[0], bounds[2]) whose density is densities[i] at
  // bounds[i] and linear in between.
  double rand_piecewise_linear(const std::array<double, 3>* bounds,
                               const std::array<double, 3>* densities);

  // Returns a Poisson draw with the given mean.
  int randpoisson(double mean);

  // Returns the failures before the first success, success probability p.
  int randgeometric(double p);

  // Returns true with probability p.
  bool randbernoulli(double p);

  // Returns the successes in t trials of probability p.
  int randbinomial(int t, double p);

  // Returns the failures before the k-th success, success probability p.
  int randnbinomial(int k, double p);

  // Returns the states after steps burn .. n - 1 of a random-walk Markov chain
  // with Barker acceptance over the unnormalised density f: it starts at
  // U(1.0) - 0.5, proposes randnormal(sigma) + x and moves when
  // f(y) / (f(x) + f(y)) > U(1.0) (a NaN ratio refuses). burn > n throws
  // std::length_error (the count n - burn would wrap).
  std::vector<double> randmcmc(unsigned int n, unsigned int burn, double sigma,
                               double (*f)(double));

  // ---- Regression, distances, densities and fitting -----------------------

  // Returns (slope, intercept) of the least-squares line of y on x, over the
  // first |x| values of y (ybar is the mean of all of y); prints through
  // average for fewer than two values. A y shorter than x yields (NaN, NaN).
  std::pair<double, double> regression_linear(const Series* x, const Series* y);

  // Returns the Pearson correlation of x with the first |x| values of y,
  // printing nothing; fewer than two values give NaN or infinities, a y
  // shorter than x NaN.
  double corrcoef(const Series* x, const Series* y);

  // Returns the sum of |cx_i - cy_i| over the running sums of x and y (the
  // earth mover's distance of two histograms over the same unit bins; 0 for
  // two empty Series). Unequal lengths print "Error at km. Different size of
  // inputs" and end the process with status -1.
  double kantrovichmetric(const Series* x, const Series* y);

  // Returns (sum of (a_i - b_i)^p)^(1/p), the differences raised without
  // taking their absolute value (odd p lets negative differences subtract; a
  // negative sum with p >= 2 is NaN). Unequal lengths or p <= 0 print "Error
  // at norm." and end the process with status -1.
  double norm(const Series* a, const Series* b, int p);

  // Returns the normal density with mean mu and deviation sigma at x.
  double valnormal(double mu, double sigma, double x);

  // Returns the log-normal density at x, mu and sigma being the mean and
  // deviation of ln x; x <= 0 gives NaN or an infinity.
  double vallognormal(double mu, double sigma, double x);

  // Returns the degree + 1 coefficients, constant term first, of the
  // polynomial least-squares fit of y on x, solved from the normal equations
  // with rows ordered once by pivot size, then eliminated without further
  // pivoting. A singular system yields infinities or NaN silently. Unequal
  // lengths print "Error at lsq" and end the process with status -1; a
  // negative degree yields an empty Series.
  Series lsq(const Series* x, const Series* y, int degree);
};

#include "statistics/extremes.hpp"
