#include "statistics/statistics.hpp"
#include "tests/support/exit_capture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(LeastSquares, RecoversExactPolynomials) {
  struct Case {
    Series x, y;
    int degree;
    Series expected;
  };
  const Case cases[] = {
      {{0, 1, 2}, {1, 3, 5}, 1, {1, 2}},
      {{0, 1, 2, 3}, {1, 2, 5, 10}, 2, {1, 0, 1}},
      {{0, 1, 2, 3}, {1, 2, 6, 7}, 0, {4}},  // degree 0: the mean of y
      // Large x puts the biggest sums in the bottom rows, so the rows are reordered.
      {{10, 11, 12, 13, 14, 15},
       {22, 29.5, 38, 47.5, 58, 69.5},  // 2 - 3x + 0.5x^2
       2,
       {2, -3, 0.5}},
      {{-1, 0, 1, 2, 3}, {0, 1, -2, -3, 4}, 3, {1, -2, -2, 1}},  // 1 - 2x - 2x^2 + x^3
  };
  Statistics s;
  for (const Case& c : cases) {
    const Series fit = s.lsq(&c.x, &c.y, c.degree);
    ASSERT_EQ(fit.size(), c.expected.size());
    for (std::size_t i = 0; i < fit.size(); ++i) {
      EXPECT_NEAR(fit[i], c.expected[i], 1e-8) << "degree " << c.degree << " coefficient " << i;
    }
  }
}

TEST(LeastSquares, FitsNoisyDataInTheLeastSquaresSense) {
  Statistics s;
  const Series x{0, 1, 2, 3}, y{0, 1, 1, 3};
  // Normal equations [[4, 6], [6, 14]] c = [5, 12]: c = (-0.1, 0.9).
  const Series fit = s.lsq(&x, &y, 1);
  ASSERT_EQ(fit.size(), 2u);
  EXPECT_NEAR(fit[0], -0.1, 1e-12);
  EXPECT_NEAR(fit[1], 0.9, 1e-12);
}

TEST(LeastSquares, SingularSystemsAndNegativeDegrees) {
  Statistics s;
  const Series zeros{0, 0}, ones{1, 1}, empty;
  testing::internal::CaptureStdout();
  const Series singular = s.lsq(&zeros, &ones, 1);
  const Series nothing = s.lsq(&empty, &empty, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(singular.size(), 2u);
  EXPECT_TRUE(std::isnan(singular[0]) && std::isnan(singular[1]));
  ASSERT_EQ(nothing.size(), 1u);
  EXPECT_TRUE(std::isnan(nothing[0]));
  EXPECT_TRUE(s.lsq(&ones, &ones, -1).empty());
  EXPECT_TRUE(s.lsq(&ones, &ones, -5).empty());
}

TEST(LeastSquares, RowsAreOrderedOnceBeforeElimination) {
  Statistics s;
  // Moments 4, 10, 50, 250, 1394: the ordering puts rows 2, 1, 0 on the
  // diagonal, and eliminating column 0 leaves an exact zero in the second
  // pivot. A fit that re-chose pivots during elimination would find 1 + x^2.
  const Series x{-1, 2, 3, 6}, y{2, 5, 10, 37};
  testing::internal::CaptureStdout();
  const Series fit = s.lsq(&x, &y, 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(fit.size(), 3u);
  EXPECT_FALSE(std::isfinite(fit[0]) && std::isfinite(fit[1]) && std::isfinite(fit[2]));
}

TEST(LeastSquares, UnequalLengthsEndTheProcess) {
  Statistics s;
  const Series two{1, 2}, three{1, 2, 3};
  EXPECT_EQ(test_support::output_of_exit([&] { s.lsq(&two, &three, 1); }), "Error at lsq\n");
  EXPECT_EQ(test_support::output_of_exit([&] { s.lsq(&three, &two, -1); }), "Error at lsq\n");
}

}  // namespace
