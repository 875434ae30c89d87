#include "statistics/statistics.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Signals = std::vector<std::int32_t>;

TEST(Zscore, TooShortOrNegativeLagYieldsNothing) {
  Statistics s;
  const Series five{1, 2, 3, 4, 5};
  EXPECT_TRUE(s.zscore(five, 3, 1.0, 0.5).empty());  // n == lag + 2
  EXPECT_TRUE(s.zscore(five, 10, 1.0, 0.5).empty());
  EXPECT_TRUE(s.zscore(five, -1, 1.0, 0.5).empty());
  EXPECT_TRUE(s.zscore(five, -3, 1.0, 0.5).empty());
}

TEST(Zscore, FirstWindowsHoldZerosSoOnlyTheLastTwoCanSignal) {
  Statistics s;
  // lag 3, n = lag + 3: window at i = 4 is data[0..2] (mean 2, deviation 1),
  // window at i = 5 is filtered[1..3], all zeros.
  EXPECT_EQ(s.zscore(Series{1, 2, 3, 0, -5, 7}, 3, 1.0, 0.5), (Signals{0, 0, 0, 0, -1, 1}));
  EXPECT_EQ(s.zscore(Series{1, 2, 3, 9, 2.5, 0}, 3, 1.0, 0.5), (Signals{0, 0, 0, 0, 0, 0}));
}

TEST(Zscore, InfluenceAndThresholdShapeTheFilteredWindows) {
  struct Case {
    double threshold, influence;
    Signals expected;
  };
  const Series data{1, 1, 1, 1, 10, 1, -3};
  const Case cases[] = {
      {1.5, 0.5, {0, 0, 0, 0, 1, 0, -1}},
      {1.5, 0.0, {0, 0, 0, 0, 1, 0, -1}},  // influence 0 is taken as 0.5
      {1.5, 1.0, {0, 0, 0, 0, 1, 0, 0}},   // the peak enters the window whole
      {0.01, 0.5, {0, 0, 0, 0, 1, 1, -1}},
      {0.0, 0.5, {0, 0, 0, 0, 1, 0, 0}},  // threshold 0 is stdev(data), about 3.95
  };
  Statistics s;
  for (const Case& c : cases) {
    EXPECT_EQ(s.zscore(data, 2, c.threshold, c.influence), c.expected)
        << c.threshold << " " << c.influence;
  }
  EXPECT_EQ(s.zscore(data, 2, 0.0, 0.5), s.zscore(data, 2, s.stdev(&data), 0.5));
}

TEST(Zscore, LagOneNeverSignalsAndWarnsAtEveryStep) {
  Statistics s;
  testing::internal::CaptureStdout();
  EXPECT_EQ(s.zscore(Series{1, 5, 9, 20, -7}, 1, 1.0, 0.5), (Signals{0, 0, 0, 0, 0}));
  const std::string out = testing::internal::GetCapturedStdout();
  // Four windows of one value, each warned by average (1) and stdev (3).
  std::string expected;
  for (int i = 0; i < 16; ++i) {
    expected += "Error at statistics.\n";
  }
  EXPECT_EQ(out, expected);
}

}  // namespace
