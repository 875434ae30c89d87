/*
 * Checks the bin counts and densities that Statistics returns for small hand-worked data. Edges,
 * dropped values and unusable ranges come first, then the width chosen when the caller passes 0,
 * and last the scaling of densities and the error for an oversized bin count. The expected vectors
 * fix the number of bins as well as their contents.
 */
#include "statistics/statistics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using Counts = std::vector<std::uint32_t>;

TEST(Histogram, BinsAreHalfOpenAndTheLastHoldsTheTop) {
  struct Case {
    double lo, hi, width;
    Series data;
    Counts expected;
  };
  // The expected bin count is floor((hi - lo) / width) + 1: 1 / 0.25 gives 5 bins, the extra one
  // taking the value 1.0. Values outside the range (1.5, -0.1) and NaN are not counted.
  const Case cases[] = {
      {0, 1, 0.25, {0, 0.1, 0.25, 0.99, 1.0, 1.5, -0.1}, {2, 1, 0, 1, 1}},
      {0, 1, 0.3, {0.0, 0.3, 0.6, 0.95, 1.0}, {1, 1, 1, 2}},  // 4 bins, the last one partial
      {5, 5, 0.5, {2, 3, 4, 2.4}, {2, 0, 1, 0, 1}},           // lo == hi: range [2, 4]
      {0, 1, 0.5, {NAN, 0.2}, {1, 0, 0}},
      {1, 0, 0.5, {0.5}, {}},   // hi below lo: no bins
      {0, 1, -0.5, {0.5}, {}},  // negative width: no bins
      {0, 1, NAN, {0.5}, {}},
      {0, INFINITY, 1, {0.5}, {}},  // unbounded: no bins
      {0, 1, INFINITY, {0, 0.5, 1}, {3}},
  };
  Statistics s;
  for (const Case& c : cases) {
    EXPECT_EQ(s.histgram(c.lo, c.hi, c.width, &c.data), c.expected)
        << c.lo << " " << c.hi << " " << c.width;
  }
}

TEST(Histogram, ZeroWidthFollowsScottsRule) {
  Statistics s;
  Series data;
  for (int i = 0; i < 8; ++i) {
    data.push_back(i);
  }
  // stdev sqrt(6), so width 3.5 * 2.449 / 2 = 4.287: bins [0, 4.29) and [4.29, 8.57).
  EXPECT_EQ(s.histgram(0, 7, 0, &data), (Counts{5, 3}));
  const std::vector<double> density = s.histgramdensity(0, 7, 0, &data);
  const double width = 3.5 * std::sqrt(6.0) * std::pow(8.0, -0.3333333333333333);
  ASSERT_EQ(density.size(), 2u);
  EXPECT_DOUBLE_EQ(density[0], 5 / width);
  EXPECT_DOUBLE_EQ(density[1], 3 / width);
}

TEST(Histogram, ZeroWidthOnDegenerateDataFallsBackToUnitBins) {
  Statistics s;
  // Equal values have deviation 0, which gives no usable width. With width 1 the range 0 to 3 has
  // four bins, and the three 2s land in the third.
  const Series constant{2, 2, 2};
  EXPECT_EQ(s.histgram(0, 0, 0, &constant), (Counts{3}));
  EXPECT_EQ(s.histgram(0, 3, 0, &constant), (Counts{0, 0, 3, 0}));
  const Series one{4};
  testing::internal::CaptureStdout();
  EXPECT_EQ(s.histgram(0, 0, 0, &one), (Counts{1}));
  // One value: stdev warns at each of its three levels and is NaN.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error at statistics.\nError at statistics.\nError at statistics.\n");
  const Series empty;
  EXPECT_TRUE(s.histgram(0, 0, 0, &empty).empty());
}

TEST(Histogram, DensityDividesByTheWidthNotTheCount) {
  Statistics s;
  const Series data{0, 0.1, 0.25, 0.99, 1.0};
  // Two values in a bin of width 0.25 give 8. The densities times the width add up to 5, the
  // number of values, not to 1.
  EXPECT_EQ(s.histgramdensity(0, 1, 0.25, &data), (std::vector<double>{8, 4, 0, 4, 4}));
}

TEST(Histogram, ImpossibleBinCountIsALengthError) {
  Statistics s;
  const Series data{0.5};
  EXPECT_THROW(s.histgram(0, 1, 1e-300, &data), std::length_error);
}

}  // namespace
