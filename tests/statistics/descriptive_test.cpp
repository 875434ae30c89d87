/*
 * Checks the descriptive functions of Statistics against small series whose results can be worked
 * out by hand, with emphasis on empty and one-element input. Functions that need more data print a
 * warning to standard output and still return a value, so tests either count those lines or
 * capture them to keep the log quiet. The series are passed by pointer, and only
 * probabilitynormalize is expected to change its input.
 */
#include "statistics/statistics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Runs `call` and returns how many size warnings it printed.
int warnings_of(const std::function<void()>& call) {
  // Capturing must begin before the call and be ended by reading the text, since only one capture
  // of standard output can be active at a time.
  testing::internal::CaptureStdout();
  call();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string line = "Error at statistics.\n";
  int count = 0;
  for (std::size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) {
    ++count;
  }
  // If the warnings account for the whole length, nothing else was printed.
  EXPECT_EQ(out.size(), static_cast<std::size_t>(count) * line.size())
      << "unexpected output: " << out;
  return count;
}

// The expected counts add up across dependent measures: one warning for average, two for variance,
// three for stdev, range_k and autocorr. Two elements are enough to silence them, and median and
// range accept a single element without a warning.
TEST(Descriptive, SizeWarningIsPrintedOncePerLevel) {
  struct Case {
    const char* name;
    Series data;
    std::function<double(Statistics&, const Series*)> call;
    int expected;
  };
  const Series one{5.0}, empty, two{1.0, 2.0};
  const Case cases[] = {
      {"average of one", one, [](Statistics& s, const Series* d) { return s.average(d); }, 1},
      {"average of none", empty, [](Statistics& s, const Series* d) { return s.average(d); }, 1},
      {"sum of one", one, [](Statistics& s, const Series* d) { return s.sum(d); }, 1},
      {"weightaverage of one", one,
       [](Statistics& s, const Series* d) { return s.weightaverage(d, 2); }, 1},
      {"variance of one", one, [](Statistics& s, const Series* d) { return s.variance(d); }, 2},
      {"variance of none", empty, [](Statistics& s, const Series* d) { return s.variance(d); }, 2},
      {"stdev of one", one, [](Statistics& s, const Series* d) { return s.stdev(d); }, 3},
      {"range_k of one", one, [](Statistics& s, const Series* d) { return s.range_k(2, d); }, 3},
      {"autocorr of one", one, [](Statistics& s, const Series* d) { return s.autocorr(d, 0); }, 3},
      {"stdev of two", two, [](Statistics& s, const Series* d) { return s.stdev(d); }, 0},
      {"median of one", one, [](Statistics& s, const Series* d) { return s.median(d); }, 0},
      {"range of one", one, [](Statistics& s, const Series* d) { return s.range(0.5, d); }, 0},
  };
  Statistics stats;
  for (const Case& c : cases) {
    EXPECT_EQ(warnings_of([&] { c.call(stats, &c.data); }), c.expected) << c.name;
  }
}

TEST(Descriptive, MomentsOfTinySeries) {
  Statistics s;
  const Series one{5.0}, empty;
  // The calls below warn about their size; the text is swallowed here because another test counts
  // it.
  testing::internal::CaptureStdout();
  EXPECT_EQ(s.average(&one), 5.0);
  EXPECT_TRUE(std::isnan(s.average(&empty)));
  EXPECT_EQ(s.sum(&one), 5.0);
  // One element leaves a zero sum of squares over a divisor of 0, and 0 / 0 is NaN.
  EXPECT_TRUE(std::isnan(s.variance(&one)));
  // The divisor n - 1 wraps on the unsigned count, so 0 / (2^64 - 1).
  EXPECT_EQ(s.variance(&empty), 0.0);
  testing::internal::GetCapturedStdout();
}

TEST(Descriptive, MomentsOfOrdinarySeries) {
  Statistics s;
  const Series data{1, 2, 3, 4};
  EXPECT_DOUBLE_EQ(s.average(&data), 2.5);
  EXPECT_DOUBLE_EQ(s.sum(&data), 10.0);
  // The squared deviations 2.25 + 0.25 + 0.25 + 2.25 make 5, divided by n - 1 = 3.
  EXPECT_DOUBLE_EQ(s.variance(&data), 5.0 / 3.0);
  EXPECT_DOUBLE_EQ(s.stdev(&data), std::sqrt(5.0 / 3.0));
  EXPECT_DOUBLE_EQ(s.range_k(2.0, &data), 2.0 * std::sqrt(5.0 / 3.0));
}

TEST(Descriptive, WeightaverageIsThePNormOverTheCount) {
  Statistics s;
  const Series data{1, 2, 3};
  EXPECT_DOUBLE_EQ(s.weightaverage(&data, 1), 2.0);
  // The root is taken before the division: sqrt(1 + 4 + 9) / 3, not sqrt(14 / 3).
  EXPECT_DOUBLE_EQ(s.weightaverage(&data, 2), std::sqrt(14.0) / 3.0);
  const Series negative{-2, 1};
  EXPECT_DOUBLE_EQ(s.weightaverage(&negative, 1), -0.5);   // odd p keeps the sign
  EXPECT_TRUE(std::isnan(s.weightaverage(&negative, 3)));  // cube root of -7 through pow
}

// An even count averages the two middle values, here 2 and 3. The input must keep its order, since
// callers may depend on sample positions.
TEST(Descriptive, MedianSortsACopy) {
  Statistics s;
  const Series odd{3, 1, 2}, even{4, 1, 3, 2}, empty;
  EXPECT_EQ(s.median(&odd), 2.0);
  EXPECT_EQ(s.median(&even), 2.5);
  EXPECT_EQ(even, (Series{4, 1, 3, 2}));
  EXPECT_TRUE(std::isnan(s.median(&empty)));
}

TEST(Descriptive, MinAndMaxScanAnyElementType) {
  Statistics s;
  const Series data{3, -1, 7, 2};
  EXPECT_EQ(s.min(&data), -1.0);
  EXPECT_EQ(s.max(&data), 7.0);
  const std::vector<int> ints{4, 9, -3};
  EXPECT_EQ(s.min(&ints), -3);
  EXPECT_EQ(s.max(&ints), 9);
  const Series empty;
  EXPECT_TRUE(std::isnan(s.min(&empty)));
  EXPECT_TRUE(std::isnan(s.max(&empty)));
  // An int cannot hold NaN, so an empty integer vector gives 0, which cannot be told apart from a
  // real maximum of 0.
  const std::vector<int> no_ints;
  EXPECT_EQ(s.max(&no_ints), 0);
}

// The result is half the distance between the sorted elements k places above and below the middle.
// For {5, 1, 4, 2, 3} and k = 1 that is (4 - 2) / 2 = 1. When k passes an end the index is
// clamped, so p = 1 on four elements gives (4 - 1) / 2 = 1.5.
TEST(Descriptive, RangeIsHalfTheCentralSpread) {
  struct Case {
    double p;
    Series data;
    double expected;
  };
  const Case cases[] = {
      {0.5, {5, 1, 4, 2, 3}, 1.0},    // k = 1 around the median 3
      {0.5, {1, 2, 3, 4}, 1.0},       // k = 1 around the upper middle element 3
      {-0.5, {1, 2, 3, 4, 5}, -1.0},  // negative p, negative result
      {0.0, {1, 2, 3}, 0.0},
      {1.0, {1, 2, 3, 4}, 1.5},      // k = 2 would pass the top: clamped to the last element
      {10.0, {1, 2, 3, 4, 5}, 2.0},  // far outside: clamped at both ends
      {-10.0, {1, 2, 3, 4, 5}, -2.0},
  };
  Statistics s;
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(s.range(c.p, &c.data), c.expected) << "p = " << c.p;
  }
  const Series empty{}, some{1, 2};
  EXPECT_TRUE(std::isnan(s.range(0.5, &empty)));
  // A NaN p has no valid position in the data, and the result is NaN too.
  EXPECT_TRUE(std::isnan(s.range(NAN, &some)));
}

// The series is changed in place: the sum is 8, so 1 becomes 0.125. A sum of zero is not rejected,
// and the division then gives infinities.
TEST(Descriptive, ProbabilitynormalizeDividesBySum) {
  Statistics s;
  Series data{1, 3, 4};
  testing::internal::CaptureStdout();
  s.probabilitynormalize(&data);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(data, (Series{0.125, 0.375, 0.5}));
  Series zero{1, -1};
  s.probabilitynormalize(&zero);
  EXPECT_TRUE(std::isinf(zero[0]));
}

// The sum of products is divided by the variance and by the number of pairs, n - lag. Lag 0 gives
// 10 / 2.5 / 5 = 0.8 and not 1, because the variance itself uses n - 1. Lag 4 is the last one that
// still has a pair; larger and negative lags give NaN.
TEST(Descriptive, AutocorrAtTheEdgesOfItsLags) {
  Statistics s;
  const Series data{1, 3, 2, 5, 4};
  EXPECT_DOUBLE_EQ(s.autocorr(&data, 0), 4.0 / 5.0);  // (n - 1) / n
  // mean 3, variance 2.5: ((2-3)(1-3) + (5-3)(3-3) + (4-3)(2-3)) / 2.5 / 3
  EXPECT_DOUBLE_EQ(s.autocorr(&data, 2), 1.0 / 7.5);
  // ((4-3)(1-3)) / 2.5 / 1
  EXPECT_DOUBLE_EQ(s.autocorr(&data, 4), -0.8);
  EXPECT_TRUE(std::isnan(s.autocorr(&data, 5)));
  EXPECT_TRUE(std::isnan(s.autocorr(&data, 6)));
  EXPECT_TRUE(std::isnan(s.autocorr(&data, -1)));
}

// Copy i lacks element i, so n samples give n series of n - 1 elements. One sample therefore gives
// a single empty series, and no samples give no series at all.
TEST(Descriptive, BootstrapLeavesOneOutInOrder) {
  Statistics s;
  const Series data{1, 2, 3};
  EXPECT_EQ(s.makebootstrapdata(&data), (std::vector<Series>{{2, 3}, {1, 3}, {1, 2}}));
  const Series one{7}, empty;
  EXPECT_EQ(s.makebootstrapdata(&one), (std::vector<Series>{Series{}}));
  EXPECT_TRUE(s.makebootstrapdata(&empty).empty());
}

}  // namespace
