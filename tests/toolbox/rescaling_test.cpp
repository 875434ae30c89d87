/*
 * Covers the rescaling of a series to two bounds, the global effects of constructing a C, and the
 * conversions of pi. The rescaling tests pass a pointer to the input and compare the returned
 * Series. The construction test works on process-wide state, std::cout and startingtime, so it
 * sets known values first.
 */
#include "toolbox/toolbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <iostream>

namespace {

TEST(Rescaling, MapsLargestToFirstBoundAndSmallestToSecond) {
  struct Case {
    double first, second;
    Series expected;
  };
  // The largest input goes to the first bound: with bounds 10 and 20, 3 becomes 10, 1 becomes 20
  // and the midpoint 2 becomes 15.
  const Case cases[] = {{0, 1, {0, 1, 0.5}}, {1, 0, {1, 0, 0.5}}, {10, 20, {10, 20, 15}}};
  C c;
  const Series input{3, 1, 2};
  for (const Case& k : cases) {
    const Series out = c.vectornormalize(&input, k.first, k.second);
    ASSERT_EQ(out.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(out[i], k.expected[i]) << k.first << "," << k.second << " at " << i;
    }
  }
  EXPECT_EQ(input, (Series{3, 1, 2}));
}

// Equal samples span nothing, so no position between the bounds exists and NaN is expected.
TEST(Rescaling, ConstantSeriesBecomesNaNAndEmptyStaysEmpty) {
  C c;
  const Series constant{2.5, 2.5, 2.5};
  for (double v : c.vectornormalize(&constant, 0, 1)) {
    EXPECT_TRUE(std::isnan(v));
  }
  const Series empty;
  EXPECT_TRUE(c.vectornormalize(&empty, 0, 1).empty());
}

TEST(Rescaling, AcceptsOtherElementTypes) {
  C c;
  const std::vector<int> input{4, 0, 2};
  EXPECT_EQ(c.vectornormalize(&input, 0, 1), (Series{0, 1, 0.5}));
}

TEST(Construction, SetsOutputPrecisionAndStartingTime) {
  std::cout.precision(6);
  // Zero lies far below the current time, so the checks pass only if the constructor stores a new
  // value.
  startingtime = 0;
  const int before = static_cast<int>(std::time(nullptr));
  C c;
  EXPECT_EQ(std::cout.precision(), 10);
  EXPECT_GE(startingtime, before);
  EXPECT_LE(startingtime, static_cast<int>(std::time(nullptr)));
}

TEST(Pi, ConvertsToTheRequestedType) {
  EXPECT_EQ(pi<double>(), 3.141592653589793);
  EXPECT_EQ(pi<float>(), 3.14159265f);
  EXPECT_EQ(pi<int>(), 3);
}

}  // namespace
