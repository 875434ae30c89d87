/*
 * Checks the toolbox functions that interpolate, sample and smooth data: the evenly spaced table
 * lookup hokan, bin axes, splines, Bezier curves, a low-pass filter and differences. Splines work
 * in two steps: a maketable call fills the curvature table, and the inner call evaluates with that
 * table and the same knots. hokan reports misuse on standard output, so most of its tests compare
 * the captured text along with the value. Small inputs with results that can be worked out by hand
 * stand beside general properties such as continuity.
 */
#include "toolbox/toolbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Runs f with standard output captured and returns its value and the output.
template <class F>
std::pair<double, std::string> captured(F f) {
  // The capture has to start before f runs, and GetCapturedStdout ends it. GoogleTest allows one
  // capture of stdout at a time, so calls must not be nested.
  testing::internal::CaptureStdout();
  const double value = f();
  return {value, testing::internal::GetCapturedStdout()};
}

TEST(Hokan, InterpolatesInsideTheRangeSilently) {
  C c;
  // The three samples lie at 0, 0.5 and 1, so x = 0.25 is halfway between the first two and gives
  // 5.
  const Series table{0, 10, 20};
  const double cases[][2] = {{0.25, 5}, {0.0, 0}, {1.0, 20}, {0.5, 10}, {0.75, 15}, {0.9, 18}};
  for (const auto& k : cases) {
    const auto [value, out] = captured([&] { return c.hokan(0, 1, &table, k[0]); });
    EXPECT_DOUBLE_EQ(value, k[1]) << k[0];
    EXPECT_EQ(out, "");
  }
}

TEST(Hokan, LastAbscissaGivesExactlyTheLastSample) {
  C c;
  // For some of these ranges the position at x = xmax rounds to a hair above
  // n - 1, for others to a hair below it.
  for (int n = 2; n <= 200; ++n) {
    Series table(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      table[static_cast<std::size_t>(i)] = i * 1.1 + 0.3;
    }
    for (const double xmin : {0.0, 0.1, -3.3}) {
      for (const double xmax : {0.3, 0.7, 0.9, 1.1, 2.9}) {
        // The comparison is exact because a position a hair below n - 1 would otherwise mix in a
        // little of the sample before the last.
        EXPECT_EQ(c.hokan(xmin, xmax, &table, xmax), table.back())
            << n << " " << xmin << " " << xmax;
      }
    }
  }
}

TEST(Hokan, MessagesAndValuesOutsideTheContract) {
  C c;
  const Series table{0, 10, 20};
  const Series single{4};
  const Series tricky{-595, 333, -1000};
  const Series empty;
  const std::string range = "out of range at hokan.\n";
  const std::string equal = "xmax=xmin at hokan.\n";
  struct Case {
    double xmin, xmax;
    const Series* t;
    double x, expected;
    std::string out;
  };
  // Below the range the value is 0, above it the last sample. In the fourth row x = 3 is above an
  // empty range, so both messages appear, the range message first. With xmin = 1 and xmax = 0, x =
  // 0.5 counts as below the range. A single sample serves as a constant.
  const Case cases[] = {
      {0, 1, &table, -0.5, 0, range},
      {0, 1, &table, 1.5, 20, range},
      {2, 2, &table, 2, 0, equal},
      {2, 2, &table, 3, 20, range + equal},
      {1, 0, &table, 0.5, 0, range},
      {0, 1, &single, 0.5, 4, ""},
      {0, 1, &single, 1, 4, ""},
      // The step between samples rounds to 0: the first sample, silently.
      {0, 4.94e-324, &tricky, 0, -595, ""},
  };
  for (const Case& k : cases) {
    const auto [value, out] = captured([&] { return c.hokan(k.xmin, k.xmax, k.t, k.x); });
    EXPECT_EQ(value, k.expected) << k.xmin << " " << k.xmax << " " << k.x;
    EXPECT_EQ(out, k.out) << k.xmin << " " << k.xmax << " " << k.x;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN fails every ordering comparison and so can slip past range checks; it has to come out as
  // NaN and not be turned into an index.
  EXPECT_TRUE(std::isnan(captured([&] { return c.hokan(0, 1, &table, nan); }).first));
  EXPECT_TRUE(std::isnan(captured([&] { return c.hokan(0, 1, &empty, 0.5); }).first));
}

TEST(Makexaxis, BinCentres) {
  C c;
  // The number of bins is (xmax - xmin) / step + 1, here 5, so the last centre, 1.125, lies beyond
  // xmax.
  EXPECT_EQ(c.makexaxis(0, 1, 0.25), (Series{0.125, 0.375, 0.625, 0.875, 1.125}));
  EXPECT_EQ(c.makexaxis(1, 1, 0.5), (Series{1.25}));
  // Here the count is -1 + 1 = 0, an empty axis. The calls below give a negative, an infinite and
  // an enormous count, which must throw before memory is requested.
  EXPECT_EQ(c.makexaxis(0, -0.5, 0.5), Series{});
  EXPECT_THROW(c.makexaxis(0, -3, 1), std::length_error);
  EXPECT_THROW(c.makexaxis(0, 1, 0), std::length_error);
  EXPECT_THROW(c.makexaxis(0, 1e300, 1), std::length_error);
}

TEST(Spline, NaturalSplineThroughThreePoints) {
  C c;
  const Series x{0, 1, 2};
  const Series y{0, 1, 0};
  Series z;
  c.spline_maketable(&x, &y, &z);
  // The table holds a sixth of the second derivative at each knot. The natural ends are 0, and the
  // middle condition 4M = 6 * (0 - 2 + 0) gives M = -3, hence -0.5.
  EXPECT_EQ(z, (Series{0, -0.5, 0}));
  EXPECT_DOUBLE_EQ(c.spline_inner(0.5, &x, &y, &z), 0.6875);
  EXPECT_DOUBLE_EQ(c.spline_inner(1.5, &x, &y, &z), 0.6875);
  EXPECT_DOUBLE_EQ(c.spline_inner(1, &x, &y, &z), 1);
  // Outside the knots the end pieces go on: y = 1.5 t - 0.5 t^3 on the first.
  EXPECT_DOUBLE_EQ(c.spline_inner(-1, &x, &y, &z), -1);
}

TEST(Spline, InterpolatesKnotsWithContinuousSlopeAndCurvature) {
  C c;
  const Series x{-1, 0, 0.5, 2, 3.5, 4, 7};
  const Series y{2, -1, 0, 3, 1, 1.5, -2};
  // The wrong size and the filler 99 show that spline_maketable resizes and overwrites whatever
  // the table held.
  Series z(3, 99.0);
  c.spline_maketable(&x, &y, &z);
  ASSERT_EQ(z.size(), x.size());
  EXPECT_EQ(z.front(), 0);
  EXPECT_EQ(z.back(), 0);
  const auto s = [&](double t) { return c.spline_inner(t, &x, &y, &z); };
  const double e = 1e-6;
  for (std::size_t i = 0; i < x.size(); ++i) {
    EXPECT_NEAR(s(x[i]), y[i], 1e-12) << i;
    // The end knots have a neighbouring piece on one side only, so there is nothing to compare
    // there.
    if (i == 0 || i + 1 == x.size()) {
      continue;
    }
    const double left = (s(x[i]) - s(x[i] - e)) / e;
    const double right = (s(x[i] + e) - s(x[i])) / e;
    EXPECT_NEAR(left, right, 1e-4) << i;
    // All three points lie on one side of the knot, so each difference sees a single piece and a
    // jump in curvature would show. Dividing by e * e = 1e-12 magnifies rounding errors, hence the
    // loose 0.05.
    const double left2 = (s(x[i]) - 2 * s(x[i] - e) + s(x[i] - 2 * e)) / (e * e);
    const double right2 = (s(x[i] + 2 * e) - 2 * s(x[i] + e) + s(x[i])) / (e * e);
    EXPECT_NEAR(left2, 6 * z[i], 0.05) << i;
    EXPECT_NEAR(right2, 6 * z[i], 0.05) << i;
  }
}

TEST(Spline, FewerThanThreePointsGiveTheStraightLine) {
  C c;
  const Series x{0, 2};
  const Series y{1, 5};
  Series z;
  c.spline_maketable(&x, &y, &z);
  EXPECT_EQ(z, (Series{0, 0}));
  EXPECT_DOUBLE_EQ(c.spline_inner(0.5, &x, &y, &z), 2);
  // One knot gives a constant, even far away at x = 10, and no knots give NaN. The table z is
  // reused on purpose and has to shrink each time.
  const Series one{3};
  c.spline_maketable(&one, &one, &z);
  EXPECT_EQ(c.spline_inner(10, &one, &one, &z), 3);
  const Series none;
  c.spline_maketable(&none, &none, &z);
  EXPECT_TRUE(z.empty());
  EXPECT_TRUE(std::isnan(c.spline_inner(0, &none, &none, &z)));
}

TEST(Spline, ParametricCurveThroughThePoints) {
  C c;
  const Series x{0, 1, 2};
  const Series y{0, 1, 0};
  // Two steps give three points, at parameters 0, 0.5 and 1. Both chords are equally long, so the
  // middle knot sits at 0.5 and is hit.
  const std::vector<Series> points = c.spline(&x, &y, 2);
  ASSERT_EQ(points.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(points[i][0], x[i], 1e-15) << i;
    EXPECT_NEAR(points[i][1], y[i], 1e-15) << i;
  }
  Series p;
  Series zx;
  Series zy;
  const Series x4{0, 3, 3, 0};
  const Series y4{0, 0, 4, 4};
  // The parameter is the chord length up to each knot divided by the total: chords of 3, 4 and 3
  // give 0, 0.3, 0.7 and 1. This call has to come before spline_inner2, which reads p, zx and zy.
  c.spline_maketable2(&p, &x4, &y4, &zx, &zy);
  EXPECT_EQ(p, (Series{0, 0.3, 0.7, 1}));
  const Series middle = c.spline_inner2(0.5, &p, &x4, &y4, &zx, &zy);
  // The points are symmetric about y = 2, so the middle of the curve lies there.
  EXPECT_NEAR(middle[1], 2, 1e-12);
  EXPECT_EQ(c.spline(&x4, &y4, 10).size(), 11u);
  const std::vector<Series> none = c.spline(&x, &y, 0);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_TRUE(std::isnan(none[0][0]));
}

TEST(Bezier, BernsteinBasis) {
  C c;
  EXPECT_DOUBLE_EQ(c.bezie_base(2, 1, 0.5), 0.5);
  EXPECT_DOUBLE_EQ(c.bezie_base(3, 0, 0.5), 0.125);
  // C(12, 6) = 924 over 2^12; 12! is the largest factorial that fits in 32 bits.
  EXPECT_DOUBLE_EQ(c.bezie_base(12, 6, 0.5), 924.0 / 4096.0);
  EXPECT_EQ(c.bezie_base(3, -1, 0.5), 0.0);
  EXPECT_EQ(c.bezie_base(3, 4, 0.5), 0.0);
  // Beyond 12 the 32-bit factorials wrap; the basis still sums to 1.
  for (const int n : {13, 20, 40}) {
    double sum = 0;
    for (int i = 0; i <= n; ++i) {
      sum += c.bezie_base(n, i, 0.3);
    }
    // By the binomial theorem the terms add up to (0.3 + 0.7)^n = 1.
    EXPECT_NEAR(sum, 1.0, 1e-12) << n;
  }
  EXPECT_DOUBLE_EQ(c.bezie_base(20, 10, 0.5), 184756.0 / 1048576.0);
}

TEST(Bezier, CurvePoints) {
  C c;
  const std::vector<Series> controls{{0, 0}, {1, 2}, {2, 0}};
  // The weights at 0.5 are 0.25, 0.5 and 0.25, so y is 0.5 * 2 = 1.
  EXPECT_EQ(c.bezier_point(&controls, 0.5), (Series{1, 1}));
  EXPECT_EQ(c.bezier_point(&controls, 0), (Series{0, 0}));
  EXPECT_EQ(c.bezier_point(&controls, 1), (Series{2, 0}));
  // Multiples of 0.25 are exact in binary, so the last step lands on 1 and the end point is
  // included.
  const std::vector<Series> curve = c.bezier(&controls, 0, 1, 0.25);
  ASSERT_EQ(curve.size(), 5u);
  EXPECT_EQ(curve[1], (Series{0.5, 0.75}));
  EXPECT_EQ(curve[4], (Series{2, 0}));
  const std::vector<Series> none;
  EXPECT_EQ(c.bezier_point(&none, 0.5), (Series{0, 0}));
  const std::vector<Series> flat{{1}};
  // A control point needs two coordinates; one with fewer throws instead of being read past its
  // end.
  EXPECT_THROW(c.bezier_point(&flat, 0.5), std::out_of_range);
}

TEST(Bezier, StepsThatDoNotAdvanceEndTheCurve) {
  C c;
  const std::vector<Series> controls{{0, 0}, {1, 2}};
  EXPECT_EQ(c.bezier(&controls, 0, 1, 0).size(), 1u);
  EXPECT_EQ(c.bezier(&controls, 0, 1, -0.5).size(), 1u);
  // Doubles near 1e17 are 16 apart, so adding 1 changes nothing and the loop would otherwise not
  // end.
  EXPECT_EQ(c.bezier(&controls, 1e17, 2e17, 1).size(), 1u);
  EXPECT_TRUE(c.bezier(&controls, 1, 0, 0.1).empty());
}

// The context must point to a double that outlives the call, as the cast cannot check its type.
double square_plus(double x, void* context) { return x * x + *static_cast<double*>(context); }

TEST(Discrete, SamplesTheFunctionWithItsContext) {
  C c;
  double offset = 1;
  EXPECT_EQ(c.discrete(0, 2, 0.5, square_plus, &offset), (Series{1, 1.25, 2, 3.25, 5}));
  EXPECT_EQ(c.discrete(0, 2, 0, square_plus, &offset), (Series{1}));
  EXPECT_TRUE(c.discrete(3, 2, 0.5, square_plus, &offset).empty());
}

TEST(Lpf, FirstOrderLowPass) {
  C c;
  const Series flat{1, 1, 1};
  const Series step{0, 1, 1};
  const Series empty;
  EXPECT_EQ(c.lpf(&flat, 0.5), flat);
  // Each output is k times the previous output plus (1 - k) times the input, starting from the
  // first sample: 0, then 0.5, then 0.25 + 0.5 = 0.75. So k = 0 passes the input through and k = 1
  // holds the first sample.
  EXPECT_EQ(c.lpf(&step, 0.5), (Series{0, 0.5, 0.75}));
  EXPECT_EQ(c.lpf(&step, 0), step);
  EXPECT_EQ(c.lpf(&step, 1), (Series{0, 0, 0}));
  EXPECT_TRUE(c.lpf(&empty, 0.5).empty());
}

TEST(Sabun, FirstSampleThenAdjacentDifferences) {
  EXPECT_EQ(sabun(Series{}), Series{});
  EXPECT_EQ(sabun(Series{4}), (Series{4}));
  // Keeping the first sample means that running sums restore the input: 1, 1 + 3, 4 + 5, 9 + 7.
  EXPECT_EQ(sabun(Series{1, 4, 9, 16}), (Series{1, 3, 5, 7}));
  EXPECT_EQ(sabun(Series{2, -1}), (Series{2, -3}));
}

}  // namespace
