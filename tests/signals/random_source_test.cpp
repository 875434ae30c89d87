/*
 * Checks the range, mean and repeatability of draws from the shared engine mt, which each test
 * seeds first.
 */
#include "signals/random_source.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// An int argument is an inclusive upper bound, so 0 can only give 0.
TEST(RandomSource, IntegerDrawsCoverBothEnds) {
  mt.seed(1);
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(randuniform(0), 0);
    const int v = randuniform(3);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 3);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
}

// The literal 1.0 selects the real-valued draw, whose upper end is excluded.
TEST(RandomSource, RealDrawsStayInHalfOpenRange) {
  mt.seed(2);
  double sum = 0.0;
  const int n = 4000;
  for (int i = 0; i < n; ++i) {
    const double v = randuniform(1.0);
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
    sum += v;
  }
  // Mean of U[0,1) within about five standard errors (sd 0.2887 / sqrt(n)).
  EXPECT_NEAR(sum / n, 0.5, 5 * 0.2887 / 63.2);
}

// Mixing both kinds of draw shows that they share one stream.
TEST(RandomSource, SeedingRepeatsTheStream) {
  std::vector<double> first, second;
  mt.seed(99);
  for (int i = 0; i < 10; ++i) {
    first.push_back(randuniform(2.0) + randuniform(5));
  }
  mt.seed(99);
  for (int i = 0; i < 10; ++i) {
    second.push_back(randuniform(2.0) + randuniform(5));
  }
  EXPECT_EQ(first, second);
}

}  // namespace
