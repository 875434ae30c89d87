/*
 * Tests the random samplers of Statistics by their sample moments, by their results at extreme
 * parameters and by exact replay. The samplers and the hand-written replays draw from the same
 * generator, mt, so a replay matches only when mt is reseeded before each of the two runs and the
 * draws are taken in the same order. The Markov chain sampler gets the same treatment: size and
 * burn-in, replay, then moments.
 */
#include "signals/random_source.hpp"
#include "statistics/statistics.hpp"
#include "toolbox/pi.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kPi = pi<double>();

// One row of the moment test: a sampler with fixed parameters, its theoretical mean and variance,
// and the range its draws must keep to. A row without lo and hi accepts every finite draw.
struct Variate {
  const char* name;
  std::function<double(Statistics&)> draw;
  double mean, variance;
  double lo = -kInf, hi = kInf;  // every draw must lie in [lo, hi)
};

// Maxwell-Boltzmann at 300 K: a^2 = kT/m; mean 2a sqrt(2/pi), variance a^2 (3 pi - 8) / pi.
const double kMaxwellA2 = 1.38e-23 * 300 / 4.65e-23;

// These arrays sit at namespace scope so that the captureless lambdas in the table can take their
// addresses. Constant case: the mean is 2/3 * 0.5 + 1/3 * 2 = 1 and the mean square is 2/9 + 13/9
// = 15/9.
const std::array<double, 3> kConstBounds{0, 1, 3};
const std::array<double, 2> kConstWeights{2, 1};
const std::array<double, 3> kLinearBounds{0, 1, 2};
const std::array<double, 3> kLinearDensities{0, 1, 0};

// Since hi is exclusive, rows whose top value can occur set it just above: 11 for ten trials, 2
// for a draw of 0 or 1, and the next double after 1 for beta. kPi and kMaxwellA2 must stay above
// this table, because initialisation within a file runs from top to bottom.
const Variate kVariates[] = {
    {"chisq(3)", [](Statistics& s) { return s.randchisq(3); }, 3, 6, 0},
    {"lognormal(0, 0.5)", [](Statistics& s) { return s.randlognormal(0, 0.5); }, std::exp(0.125),
     (std::exp(0.25) - 1) * std::exp(0.25), 0},
    {"normal(2)", [](Statistics& s) { return s.randnormal(2); }, 0, 4},
    {"t(5)", [](Statistics& s) { return s.randt(5); }, 0, 5.0 / 3},
    {"sincos", [](Statistics& s) { return s.randsincos(); }, kPi / 4, kPi* kPi / 16 - 0.5, 0,
     kPi / 2},
    {"line(3)", [](Statistics& s) { return s.randline(3); }, 2, 0.5, 0, 3},
    {"sin(pi)", [](Statistics& s) { return s.randsin(kPi); }, kPi / 2, kPi* kPi / 4 - 2, 0, kPi},
    {"sin(1)", [](Statistics& s) { return s.randsin(1); },
     (std::sin(1.0) - std::cos(1.0)) / (1 - std::cos(1.0)),
     (2 * std::sin(1.0) + std::cos(1.0) - 2) / (1 - std::cos(1.0)) -
         std::pow((std::sin(1.0) - std::cos(1.0)) / (1 - std::cos(1.0)), 2),
     0, 1},
    {"circle", [](Statistics& s) { return s.randcircle(); }, 0, 0.25, -1, 1},
    {"exp(2)", [](Statistics& s) { return s.randexp(2); }, 0.5, 0.25, 0},
    {"maxwell(300)", [](Statistics& s) { return s.randmaxwell(300); },
     2 * std::sqrt(kMaxwellA2 * 2 / kPi), kMaxwellA2*(3 * kPi - 8) / kPi, 0,
     5 * std::sqrt(2 * kMaxwellA2)},
    {"gamma(2, 3)", [](Statistics& s) { return s.randgamma(2, 3); }, 6, 18, 0},
    {"invnormal(1, 3)", [](Statistics& s) { return s.randinvnormal(1, 3); }, 1, 1.0 / 3, 0},
    {"triangular(2)", [](Statistics& s) { return s.randtriangular(2); }, 0, 2.0 / 3, -2, 2},
    {"power(2)", [](Statistics& s) { return s.randpower(2); }, 1.0 / 3, 4.0 / 45, 0, 1},
    {"beta(2, 3)", [](Statistics& s) { return s.randbeta(2, 3); }, 0.4, 0.04, 0,
     std::nextafter(1.0, 2.0)},
    {"logistic", [](Statistics& s) { return s.randlogistic(); }, 0, kPi* kPi / 3},
    {"f(5, 20)", [](Statistics& s) { return s.randf(5, 20); }, 20.0 / 18,
     2.0 * 400 * 23 / (5.0 * 324 * 16), 0},
    {"weibull(2, 1)", [](Statistics& s) { return s.randweibull(2, 1); }, std::sqrt(kPi) / 2,
     1 - kPi / 4, 0},
    {"extreme(1, 2)", [](Statistics& s) { return s.randextreme(1, 2); }, 1 + 2 * 0.5772156649015329,
     kPi* kPi * 4 / 6},
    {"piecewise constant",
     [](Statistics& s) { return s.rand_piecewise_constant(&kConstBounds, &kConstWeights); }, 1.0,
     15.0 / 9 - 1.0, 0, 3},  // the weights are the intervals' probabilities: 2/3 and 1/3
    {"piecewise linear",
     [](Statistics& s) { return s.rand_piecewise_linear(&kLinearBounds, &kLinearDensities); }, 1,
     1.0 / 6, 0, 2},
    {"poisson(4)", [](Statistics& s) { return s.randpoisson(4); }, 4, 4, 0},
    {"geometric(0.25)", [](Statistics& s) { return s.randgeometric(0.25); }, 3, 12, 0},
    {"bernoulli(0.3)", [](Statistics& s) { return s.randbernoulli(0.3) ? 1.0 : 0.0; }, 0.3, 0.21, 0,
     2},
    {"binomial(10, 0.3)", [](Statistics& s) { return s.randbinomial(10, 0.3); }, 3, 2.1, 0, 11},
    {"nbinomial(3, 0.5)", [](Statistics& s) { return s.randnbinomial(3, 0.5); }, 3, 6, 0},
};

TEST(Variates, SampleMomentsMatchTheDistributions) {
  constexpr int kDraws = 20000;
  Statistics s;
  // A single seed serves the whole table, so adding, moving or changing a row shifts the numbers
  // that later rows draw.
  mt.seed(20240611);
  for (const Variate& v : kVariates) {
    double total = 0.0;
    double squares = 0.0;
    for (int i = 0; i < kDraws; ++i) {
      const double x = v.draw(s);
      // NaN fails these comparisons, and the strict upper bound also rejects +infinity. ASSERT
      // stops at the first bad draw, before it can spoil the sums.
      ASSERT_TRUE(v.lo <= x && x < v.hi) << v.name << " drew " << x;
      total += x;
      squares += x * x;
    }
    const double mean = total / kDraws;
    // The sample variance with divisor n - 1, taken from the two running sums so that no draws
    // need storing.
    const double variance = (squares - kDraws * mean * mean) / (kDraws - 1);
    // Five standard errors: for normal(2) that is 5 * sqrt(4 / 20000), about 0.071. The variance
    // gets a flat 10 percent, here 3.6 to 4.4.
    EXPECT_NEAR(mean, v.mean, 5 * std::sqrt(v.variance / kDraws)) << v.name;
    EXPECT_NEAR(variance, v.variance, 0.1 * v.variance) << v.name;
  }
}

// A Cauchy distribution has no mean or variance, so it cannot be a row of the table. The median
// and the share of draws within one scale of the location, which is 1/2, are checked instead.
TEST(Variates, CauchyIsCentredOnItsLocationWithHalfWithinOneScale) {
  constexpr int kDraws = 20000;
  Statistics s;
  mt.seed(7);
  std::vector<double> draws(kDraws);
  int inside = 0;
  for (double& x : draws) {
    x = s.randcauchy(3, 2);
    inside += std::abs(x - 3) < 2;
  }
  // Only the element at index 10000 has to be in its sorted place; a full sort is not needed.
  std::nth_element(draws.begin(), draws.begin() + kDraws / 2, draws.end());
  EXPECT_NEAR(draws[kDraws / 2], 3, 0.1);
  // The bound is five standard errors of a share of 1/2: 2.5 / sqrt(20000), about 0.018.
  EXPECT_NEAR(static_cast<double>(inside) / kDraws, 0.5, 5 * 0.5 / std::sqrt(kDraws));
}

TEST(Variates, DegenerateParametersGiveFixedValues) {
  Statistics s;
  mt.seed(11);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(s.randtriangular(0), 0.0);
    EXPECT_FALSE(s.randbernoulli(0));
    EXPECT_TRUE(s.randbernoulli(1));
    EXPECT_EQ(s.randbinomial(0, 0.4), 0);
    // With power 1 the draw is a plain uniform value, so only its range can be checked.
    const double u = s.randpower(1);
    EXPECT_TRUE(u >= 0 && u < 1);
  }
}

TEST(Variates, BoundsThatWouldNeverAcceptGiveNaN) {
  Statistics s;
  // These samplers redraw until a value is accepted, as the replays further down do, so a bad
  // bound has to be caught before the loop. No seed is set because the expected NaN does not
  // depend on any draw.
  for (double bad : {0.0, -1.0, kInf, std::nan("")}) {
    EXPECT_TRUE(std::isnan(s.randline(bad))) << bad;
    EXPECT_TRUE(std::isnan(s.randsin(bad))) << bad;
    EXPECT_TRUE(std::isnan(s.randmaxwell(bad))) << bad;
    EXPECT_TRUE(std::isnan(s.randbeta(bad, 1))) << bad;
    EXPECT_TRUE(std::isnan(s.randbeta(1, bad))) << bad;
  }
}

TEST(Variates, DirichletComponentsUseShapeOneAndScaleAlpha) {
  constexpr int kDraws = 4000;
  Statistics s;
  const double alpha[2] = {1, 3};
  double out[2];
  double first = 0.0;
  mt.seed(5);
  for (int i = 0; i < kDraws; ++i) {
    s.randdir(out, alpha, 2, 0);
    ASSERT_GT(out[0], 0);
    ASSERT_GT(out[1], 0);
    // The components are divided by their sum, so they add up to 1 only up to rounding.
    ASSERT_NEAR(out[0] + out[1], 1, 1e-12);
    first += out[0];
  }
  // E1 / (E1 + E3) for exponentials of means 1 and 3 has mean (3 ln 3 - 2) / 4;
  // shape alpha would give 1/4 instead.
  EXPECT_NEAR(first / kDraws, (3 * std::log(3.0) - 2) / 4, 0.02);
  EXPECT_EQ(alpha[0], 1);
  EXPECT_EQ(alpha[1], 3);
}

TEST(Variates, DirichletMultiplierCancelsOut) {
  Statistics s;
  const double alpha[3] = {0.5, 2, 4};
  double plain[3], once[3], scaled[3];
  mt.seed(9);
  // Reseeding before each call gives all three runs the same underlying draws, leaving the last
  // argument as the only difference.
  s.randdir(plain, alpha, 3, 0);
  mt.seed(9);
  s.randdir(once, alpha, 3, 1);
  mt.seed(9);
  s.randdir(scaled, alpha, 3, 7);
  for (int i = 0; i < 3; ++i) {
    // A multiplier of 0 must act exactly like 1. With 7, each component is scaled before the
    // division by the sum, so the factor cancels but may leave a rounding difference.
    EXPECT_EQ(plain[i], once[i]);
    EXPECT_NEAR(plain[i], scaled[i], 1e-12);
  }
}

// Builds a replay of a rejection sampler: pairs of v = proposal() and then
// u = U(test_bound) until accept(v, u).
std::function<double()> rejection(std::function<double()> proposal, double test_bound,
                                  std::function<bool(double, double)> accept) {
  // Capturing by copy is required: the returned function is called after the parameters of
  // rejection are gone.
  return [=] {
    double v = 0.0;
    double u = 0.0;
    do {
      // The proposal has to be drawn before the test value, and both again on every retry, or the
      // replay leaves the sampler's place in the stream.
      v = proposal();
      u = randuniform(test_bound);
    } while (!accept(v, u));
    return v;
  };
}

// Takes one draw from a newly built distribution, so nothing that a distribution object keeps
// between calls can carry over.
template <class Distribution, class... Args>
double fresh(Args... args) {
  Distribution distribution(args...);
  return distribution(mt);
}

TEST(Variates, SamplersConsumeTheStreamInTheirDocumentedOrder) {
  struct Case {
    const char* name;
    std::function<double(Statistics&)> sampler;
    std::function<double()> replay;  // the same draws from mt, made by hand in order
  };
  // Being constexpr, T can be read in the captureless sampler lambda; maxwell_bound is not, so its
  // lambda captures it.
  constexpr double m = 4.65e-23, k = 1.38e-23, T = 300;
  // The literal is 1 / m, which makes this five times sqrt(2kT / m). Results are compared with
  // EXPECT_EQ, so the grouping and order of the arithmetic here and in the replays matter to the
  // last bit; do not simplify them.
  const double maxwell_bound = 5 * std::sqrt((k + k) * T * 2.150537634408602e22);
  const double alpha[2] = {1, 5};
  const Case cases[] = {
      {"sincos", [](Statistics& s) { return s.randsincos(); },
       rejection([] { return randuniform(kPi / 2); }, 2.0,
                 [](double v, double u) { return u <= (2 * std::cos(v)) * std::sin(v); })},
      {"line(3)", [](Statistics& s) { return s.randline(3); },
       rejection([] { return randuniform(3.0); }, 2 / 3.0,
                 [](double v, double u) { return u <= (2 * v) * (1 / 3.0) * (1 / 3.0); })},
      {"sin(2)", [](Statistics& s) { return s.randsin(2); },
       rejection([] { return randuniform(2.0); }, 1.0,
                 [](double v, double u) { return u <= std::sin(v); })},
      {"circle", [](Statistics& s) { return s.randcircle(); },
       rejection([] { return randuniform(2.0) - 1; }, 1.0,
                 [](double v, double u) { return u <= std::sqrt(1 - v * v); })},
      {"maxwell(300)", [](Statistics& s) { return s.randmaxwell(T); },
       rejection([=] { return randuniform(maxwell_bound); }, 1.0,
                 [=](double v, double u) {
                   // The Maxwell-Boltzmann speed density at v, tested against a uniform value
                   // below 1.
                   return u <= ((kPi * 4) * v * v) * std::pow(m / ((kPi + kPi) * k * T), 1.5) *
                                   std::exp((-m * v * v) / ((k + k) * T));
                 })},
      {"triangular(2)", [](Statistics& s) { return s.randtriangular(2); },
       [] {
         // Stored first because C++ does not fix which operand of a subtraction is evaluated
         // first, and swapped draws would flip the sign.
         const double first = randuniform(1.0);
         return (first - randuniform(1.0)) * 2;
       }},
      {"beta(2, 3)", [](Statistics& s) { return s.randbeta(2, 3); },
       [] {
         double p = 0.0;
         double q = 0.0;
         // Pairs whose sum exceeds 1 are thrown away whole; a sum of exactly 1 is kept.
         do {
           p = std::pow(randuniform(1.0), 1 / 2.0);
           q = std::pow(randuniform(1.0), 1 / 3.0);
         } while (p + q > 1);
         return p / (p + q);
       }},
      {"invnormal(1, 3)", [](Statistics& s) { return s.randinvnormal(1, 3); },
       [] {
         const double mu = 1, lambda = 3;
         const double y = fresh<std::chi_squared_distribution<double>>(1.0);
         const double x =
             (((0.5 * y) * mu * mu) / lambda + mu) -
             std::sqrt((mu * mu) * y * y + ((4 * mu) * lambda) * y) * ((0.5 * mu) / lambda);
         // x is the smaller of two roots whose product is mu^2, kept with probability mu / (mu +
         // x). For y = 2, x is about 0.451 and the other root about 2.215, and x is kept with
         // probability 0.689.
         return randuniform(1.0) < mu / (mu + x) ? x : mu * mu / x;
       }},
      // A second normal draw comes from a fresh distribution, not from the
      // spare variate of the first.
      {"normal twice",
       [](Statistics& s) {
         s.randnormal(2);
         return s.randnormal(2);
       },
       [] {
         // The result is dropped, but the draw must still happen to move mt forward as the
         // sampler's first call does.
         fresh<std::normal_distribution<double>>(0.0, 2.0);
         return fresh<std::normal_distribution<double>>(0.0, 2.0);
       }},
      {"dir({1, 5})",
       [&](Statistics& s) {
         double out[2];
         s.randdir(out, alpha, 2, 0);
         return out[0];
       },
       [] {
         // Shape 1 with scale alpha, one statement per component, so that the draws follow the
         // order of the array.
         const double first = fresh<std::gamma_distribution<double>>(1.0, 1.0);
         const double second = fresh<std::gamma_distribution<double>>(1.0, 5.0);
         return first / (first + second);
       }},
  };
  Statistics s;
  for (const Case& c : cases) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
      mt.seed(seed);
      const double drawn = c.sampler(s);
      mt.seed(seed);
      EXPECT_EQ(drawn, c.replay()) << c.name << " seed " << seed;
    }
  }
}

// The normalising constant is left out: the chain uses the density only in ratios, where it
// cancels.
double standard_normal_shape(double x) { return std::exp(-x * x / 2); }
// A density of 0 everywhere makes the acceptance ratio 0 / 0, which is NaN, and NaN > u is false,
// so no move is accepted.
double nowhere(double) { return 0.0; }

TEST(Variates, McmcKeepsTheStatesAfterBurnIn) {
  Statistics s;
  mt.seed(3);
  EXPECT_EQ(s.randmcmc(10, 0, 1.0, standard_normal_shape).size(), 10u);
  EXPECT_TRUE(s.randmcmc(10, 10, 1.0, standard_normal_shape).empty());
  // 50 steps less 5 of burn-in leave 45 states, each equal to the start, which is uniform in
  // [-0.5, 0.5).
  const std::vector<double> stuck = s.randmcmc(50, 5, 1.0, nowhere);
  ASSERT_EQ(stuck.size(), 45u);
  EXPECT_TRUE(stuck[0] >= -0.5 && stuck[0] < 0.5);
  EXPECT_TRUE(std::all_of(stuck.begin(), stuck.end(), [&](double x) { return x == stuck[0]; }));
  // A burn-in longer than the chain would leave a negative number of states.
  EXPECT_THROW(s.randmcmc(10, 11, 1.0, standard_normal_shape), std::length_error);
}

TEST(Variates, McmcDrawsTheStartThenANormalAndAUniformPerStep) {
  Statistics s;
  mt.seed(12);
  const std::vector<double> chain = s.randmcmc(6, 2, 0.8, standard_normal_shape);
  mt.seed(12);
  double x = randuniform(1.0) - 0.5;
  std::vector<double> replay;
  for (int i = 0; i < 6; ++i) {
    const double y = fresh<std::normal_distribution<double>>(0.0, 0.8) + x;
    // The ratio is f(y) / (f(x) + f(y)), so a move between points of equal density is accepted
    // half the time, not every time.
    const double r =
        standard_normal_shape(y) / (standard_normal_shape(x) + standard_normal_shape(y));
    if (r > randuniform(1.0)) {
      x = y;
    }
    // The state is stored whether or not the move was accepted, so a rejected step repeats the
    // previous value. Steps 0 and 1 are burn-in, which leaves four entries.
    if (i >= 2) {
      replay.push_back(x);
    }
  }
  EXPECT_EQ(chain, replay);
}

TEST(Variates, McmcSamplesTheTargetDensity) {
  Statistics s;
  mt.seed(4);
  const std::vector<double> chain = s.randmcmc(40000, 1000, 1.5, standard_normal_shape);
  ASSERT_EQ(chain.size(), 39000u);
  double total = 0.0, squares = 0.0;
  for (double x : chain) {
    total += x;
    squares += x * x;
  }
  const double mean = total / static_cast<double>(chain.size());
  // Successive states are correlated, so the tolerances allow several times
  // the independent-sample error.
  EXPECT_NEAR(mean, 0.0, 0.06);
  // Mean square less squared mean, against the variance 1 of the standard normal.
  EXPECT_NEAR(squares / static_cast<double>(chain.size()) - mean * mean, 1.0, 0.1);
}

}  // namespace
