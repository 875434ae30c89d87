/*
 * Checks the elementary numeric functions of the toolbox and its solvers for quadratic and cubic
 * equations. The elementary tests pin down rounding direction, signs, saturation and the results
 * for NaN and infinity. The solver tests first fix the order in which roots are listed, then put
 * computed roots back into their equation and bound what remains. A cubic's result does not say
 * whether it holds complex roots, so its test works out the discriminant again to read it.
 */
#include "toolbox/toolbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(Elementary, IssameBoundIsInclusiveAndNaNIsNeverSame) {
  C c;
  EXPECT_TRUE(c.issame(1.0, 1.5, 0.5));
  EXPECT_TRUE(c.issame(1.5, 1.0, 0.5));
  // The difference of the two doubles is about 0.05000000000000004, just above the double nearest
  // 0.05, so even the inclusive bound rejects it.
  EXPECT_FALSE(c.issame(1.0, 1.05, 0.05));
  // Comparisons with NaN are false, so no tolerance, however large, makes it the same as a number.
  EXPECT_FALSE(c.issame(1.0, kNaN, 1e300));
  EXPECT_FALSE(c.issame(1.0, 1.0, kNaN));
}

TEST(Elementary, Sigmoid) {
  C c;
  EXPECT_DOUBLE_EQ(c.sigmoid(0.0, 7.0), 0.5);
  EXPECT_DOUBLE_EQ(c.sigmoid(1.0, 2.0), 1.0 / (1.0 + std::exp(-2.0)));
  EXPECT_NEAR(c.sigmoid(-1.0, 2.0), 1.0 - c.sigmoid(1.0, 2.0), 1e-15);
  // The true value, about e^-1000, lies far below the smallest positive double, so exactly 0 is
  // expected.
  EXPECT_EQ(c.sigmoid(-1000.0, 1.0), 0.0);
}

TEST(Elementary, Int45RoundsHalvesDownAndSaturates) {
  struct Case {
    double x;
    int expected;
  };
  // Halves go to the lower integer: 2.5 gives 2 and -2.5 gives -3, where std::round would give 3
  // and -3. Values beyond int stop at its limits, since converting them directly would be
  // undefined, and NaN gives 0.
  const Case cases[] = {
      {2.5, 2},        {3.5, 3},         {-2.5, -3},      {2.50001, 3},     {2.6, 3},
      {-2.4, -2},      {-2.6, -3},       {0.0, 0},        {7.0, 7},         {2147483647.4, INT_MAX},
      {1e20, INT_MAX}, {-1e20, INT_MIN}, {kInf, INT_MAX}, {-kInf, INT_MIN}, {kNaN, 0},
  };
  C c;
  for (const Case& k : cases) {
    EXPECT_EQ(c.int45(k.x), k.expected) << k.x;
  }
}

TEST(Elementary, IpowTruncatesAndSaturates) {
  struct Case {
    int base, exponent, expected;
  };
  // A negative exponent gives the reciprocal cut to an integer, so 2^-1 is 0 and 1^-5 is 1, while
  // 0^-1 counts as infinite and saturates. (-2)^31 fits exactly as INT_MIN, but 2^31 is one too
  // large and becomes INT_MAX.
  const Case cases[] = {
      {2, 10, 1024},     {-2, 3, -8},      {2, -1, 0},        {1, -5, 1},        {5, 0, 1},
      {-2, 31, INT_MIN}, {2, 31, INT_MAX}, {-2, 33, INT_MIN}, {10, 12, INT_MAX}, {0, -1, INT_MAX},
  };
  C c;
  for (const Case& k : cases) {
    EXPECT_EQ(c.ipow(k.base, k.exponent), k.expected) << k.base << "^" << k.exponent;
  }
}

TEST(Elementary, GcdSignFollowsEuclid) {
  struct Case {
    int a, b, expected;
  };
  // Remainders take the sign of the dividend, which decides the sign of the result. For 4, -6 the
  // pairs run (4, -6), (-6, 4), (4, -2), (-2, 0), giving -2. INT_MIN % -1 is undefined in C++
  // because the quotient does not fit, so that pair has its own rows.
  const Case cases[] = {
      {12, 18, 6},       {-4, 6, 2},        {4, -6, -2},           {5, 0, 5},  {0, 5, 5}, {0, 0, 0},
      {INT_MIN, -1, -1}, {-1, INT_MIN, -1}, {INT_MIN, 0, INT_MIN}, {17, 5, 1},
  };
  C c;
  for (const Case& k : cases) {
    EXPECT_EQ(c.gcd(k.a, k.b), k.expected) << k.a << "," << k.b;
  }
}

TEST(Elementary, NgcdFoldsFromTheFirstElement) {
  C c;
  const std::vector<int> three{12, 18, 8};
  const std::vector<int> coprime{7, 5, 100};
  // With one element there is nothing to fold, so it comes back with its sign.
  const std::vector<int> one{-4};
  const std::vector<int> none;
  EXPECT_EQ(c.ngcd(&three), 2);
  EXPECT_EQ(c.ngcd(&coprime), 1);
  EXPECT_EQ(c.ngcd(&one), -4);
  EXPECT_EQ(c.ngcd(&none), 0);
}

TEST(Elementary, AnglesAndLogarithms) {
  C c;
  EXPECT_EQ(c.deg2rad(180.0), pi<double>());
  EXPECT_EQ(c.rad2deg(pi<double>()), 180.0);
  EXPECT_DOUBLE_EQ(c.deg2rad(90.0), pi<double>() / 2);
  EXPECT_DOUBLE_EQ(c.log_n(8.0, 2.0), 3.0);
  EXPECT_DOUBLE_EQ(c.log_n(1000.0, 10.0), 3.0);
  // The logarithm of base 1 is 0, and the division by it gives infinity rather than an error.
  EXPECT_TRUE(std::isinf(c.log_n(5.0, 1.0)));
}

TEST(Solve2, ListedRootLayouts) {
  struct Case {
    double a, b, c;
    Series roots;
  };
  // Each root takes two entries, real part then imaginary part, and a complex pair lists the
  // positive imaginary part first. With a = 0 the single root of 2x + 4 = 0 is followed by zeros
  // to keep four entries; with a = b = 0 the result is empty.
  const Case cases[] = {
      {1, -3, 2, {2, 0, 1, 0}}, {1, 2, 5, {-1, 2, -1, -2}}, {1, 2, 1, {-1, 0, -1, 0}},
      {1, 3, 0, {-3, 0, 0, 0}}, {0, 2, 4, {-2, 0, 0, 0}},   {0, 0, 1, {}},
      {2, -6, 4, {2, 0, 1, 0}}, {1, 0, -4, {2, 0, -2, 0}},
  };
  C c;
  for (const Case& k : cases) {
    EXPECT_EQ(c.solve2(k.a, k.b, k.c), k.roots) << k.a << " " << k.b << " " << k.c;
  }
}

TEST(Solve2, RootsSatisfyTheEquationWithoutCancellation) {
  const double cases[][3] = {{1, -1e8, 1}, {3, 1e7, -2}, {-2, 3, 7}, {0.5, 1, 4}, {1, 1e-3, -1e-9}};
  C c;
  for (const auto& k : cases) {
    const Series r = c.solve2(k[0], k[1], k[2]);
    ASSERT_EQ(r.size(), 4u);
    for (std::size_t root = 0; root < 2; ++root) {
      const std::complex<double> x(r[2 * root], r[2 * root + 1]);
      const std::complex<double> value = (k[0] * x + k[1]) * x + k[2];
      // Rounding errors grow with the size of the terms, not of their sum, so the residual is
      // measured against the sum of their magnitudes.
      const double scale = std::abs(k[0] * x * x) + std::abs(k[1] * x) + std::abs(k[2]);
      EXPECT_LE(std::abs(value), 1e-14 * scale) << k[0] << " " << k[1] << " " << k[2];
    }
  }
  // The small root of x^2 - 1e8 x + 1, lost to cancellation in the textbook formula.
  EXPECT_DOUBLE_EQ(c.solve2(1, -1e8, 1)[2], 1e-8);
}

TEST(Solve3, CubeRoot) {
  C c;
  EXPECT_EQ(c.solve3_cuberoot(27.0), 3.0);
  EXPECT_EQ(c.solve3_cuberoot(-8.0), -2.0);
  EXPECT_EQ(c.solve3_cuberoot(0.0), 0.0);
  EXPECT_EQ(c.solve3_cuberoot(1.0), 1.0);
  // Neither 0.001 nor 0.1 is exact in binary, so these rows allow a few units in the last place.
  EXPECT_DOUBLE_EQ(c.solve3_cuberoot(0.001), 0.1);
  EXPECT_DOUBLE_EQ(c.solve3_cuberoot(1e300), 1e100);
  EXPECT_DOUBLE_EQ(c.solve3_cuberoot(-1e-300), -1e-100);
  EXPECT_EQ(c.solve3_cuberoot(kInf), kInf);
  EXPECT_TRUE(std::isnan(c.solve3_cuberoot(kNaN)));
}

TEST(Solve3, ListedRootLayouts) {
  C c;
  const Series three = c.solve3(1, -6, 11, -6);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_NEAR(three[0], 3, 1e-12);
  EXPECT_NEAR(three[1], 1, 1e-12);
  EXPECT_NEAR(three[2], 2, 1e-12);
  // One real root and a complex pair come as the real root, then the pair's real part and its
  // positive imaginary part.
  EXPECT_EQ(c.solve3(1, 0, 0, -8), (Series{2, -1, 1.7320508075688772}));
  // Repeated roots shorten the result to two entries: a triple root is listed twice, and a double
  // root once, after the simple one.
  EXPECT_EQ(c.solve3(1, -3, 3, -1), (Series{1, 1}));
  EXPECT_EQ(c.solve3(1, 0, -3, 2), (Series{-2, 1}));
}

// Returns |a x^3 + b x^2 + c x + d| relative to the size of the coefficients
// (a root near 0 is judged against the coefficients, not its own tiny terms).
double relative_residual(const double (&k)[4], std::complex<double> x) {
  const std::complex<double> value = ((k[0] * x + k[1]) * x + k[2]) * x + k[3];
  const double m = std::max(1.0, std::abs(x));
  const double scale = (std::abs(k[0]) * m * m * m) + (std::abs(k[1]) * m * m) +
                       (std::abs(k[2]) * m) + std::abs(k[3]);
  return std::abs(value) / scale;
}

TEST(Solve3, RootsSatisfyTheEquationInEachCase) {
  const double cases[][4] = {
      {2, -3, -11, 6},  {1, 1, 1, 1},    {-3, 2, 5, -7}, {1, 0, 2, 5},
      {0.5, 4, -1, -3}, {1, -6, 12, -7}, {4, 0, -1, 0},
  };
  C c;
  for (const auto& k : cases) {
    const Series r = c.solve3(k[0], k[1], k[2], k[3]);
    // Both layouts have three entries, so the length cannot tell three real roots from one real
    // root and a pair.
    ASSERT_EQ(r.size(), 3u);
    // With x = t - b the cubic becomes t^3 - 3pt - 2q = 0, and q^2 - p^3 > 0 means one real root.
    // For x^3 + 2x + 5, p = -2/3 and q = -2.5, so the discriminant is about 6.5 and a complex pair
    // is expected.
    const double b = k[1] / (k[0] * 3.0);
    const double p = b * b - k[2] / k[0] / 3.0;
    const double q = ((k[2] / k[0] - 2 * b * b) * b - k[3] / k[0]) / 2.0;
    std::vector<std::complex<double>> roots{r[0]};
    if (q * q - p * p * p > 0) {
      EXPECT_GE(r[2], 0.0);
      roots.emplace_back(r[1], r[2]);
      roots.emplace_back(r[1], -r[2]);
    } else {
      roots.emplace_back(r[1]);
      roots.emplace_back(r[2]);
    }
    for (const auto& x : roots) {
      EXPECT_LE(relative_residual(k, x), 1e-13)
          << k[0] << " " << k[1] << " " << k[2] << " " << k[3];
    }
  }
}

TEST(Solve3, NearDoubleRootGivesRealRootsNotNaN) {
  // (x - A)^2 (x - B) with A = -0.892..., B = 2.042...: the discriminant comes
  // out negative while the rounded cosine of the angle is 1 + 2^-52.
  const double k[4] = {1, -0.25878246700381169, -2.8489775604970502, -1.625651811731829};
  C c;
  // std::acos of a value above 1 is NaN, which would spread into the roots.
  const Series r = c.solve3(k[0], k[1], k[2], k[3]);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_NEAR(r[0], 2.0428906966871265, 1e-9);
  // Close to a double root a rounding error e shifts the roots by about the square root of e, so
  // this pair gets a wider tolerance than the simple root.
  EXPECT_NEAR(r[1], -0.89205411484165742, 1e-6);
  EXPECT_NEAR(r[2], -0.89205411484165742, 1e-6);
}

}  // namespace
