/*
 * Checks both forms of the embedding: with a threshold it gives a boolean recurrence matrix,
 * without one the matrix of distances. Small hand-made series cover the strict comparison, NaN and
 * empty input. Random series are then compared with a direct cell-by-cell reference, whose result
 * must match exactly.
 */
#include "recurrence/embedding.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// The row-by-row definition, cell by cell, as the reference for the fast fill.
RecurrenceMatrix reference_embed(const Series& x, double eps) {
  const Eigen::Index n = static_cast<Eigen::Index>(x.size());
  const Eigen::Map<const Eigen::VectorXd> v(x.data(), n);
  RecurrenceMatrix m(n, n);
  for (Eigen::Index i = 0; i < n; ++i) {
    for (Eigen::Index j = 0; j < n; ++j) {
      m(i, j) = eps > std::abs(v(i) - v(j));
    }
  }
  return m;
}

TEST(Embedding, ThresholdIsStrict) {
  struct Case {
    double eps;
    bool recurrent;
  };
  // The samples 0.25 and 0.5 are exact in binary, so their distance is exactly 0.25. An equal
  // threshold must therefore give false, and the next larger double must give true.
  const Case cases[] = {
      {0.25, false}, {std::nextafter(0.25, 1.0), true}, {0.3, true}, {0.0, false}, {-1.0, false}};
  for (const Case& c : cases) {
    const RecurrenceMatrix m = recurrenceplot_embed(Series{0.25, 0.5}, c.eps);
    EXPECT_EQ(m(0, 1), c.recurrent) << "eps " << c.eps;
    EXPECT_EQ(m(1, 0), c.recurrent) << "eps " << c.eps;
    // A sample is at distance 0 from itself, so even the diagonal is false unless the threshold is
    // positive.
    EXPECT_EQ(m(0, 0), c.eps > 0.0) << "eps " << c.eps;
  }
}

TEST(Embedding, NaNSamplesAndThresholdsAreNeverRecurrent) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const RecurrenceMatrix m = recurrenceplot_embed(Series{0.1, nan, 0.1}, 1.0);
  EXPECT_TRUE(m(0, 0));
  EXPECT_TRUE(m(0, 2));
  // NaN minus NaN is NaN, so this diagonal cell is false although the threshold is positive.
  EXPECT_FALSE(m(1, 1));
  EXPECT_FALSE(m(0, 1));
  EXPECT_EQ((recurrenceplot_embed(Series{0.1, 0.2}, nan).array() == true).count(), 0);
}

TEST(Embedding, EmptyAndSingleSample) {
  EXPECT_EQ(recurrenceplot_embed(Series{}, 0.1).size(), 0);
  EXPECT_EQ(recurrenceplot_embed(Series{}).size(), 0);
  const RecurrenceMatrix one = recurrenceplot_embed(Series{7.0}, 0.1);
  ASSERT_EQ(one.rows(), 1);
  EXPECT_TRUE(one(0, 0));
}

TEST(Embedding, EqualsDefinitionAndIsSymmetricOnRandomSeries) {
  std::mt19937 engine(12345);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  for (int n : {1, 2, 7, 8, 33, 160, 257}) {
    Series x(static_cast<std::size_t>(n));
    for (double& v : x) {
      v = uniform(engine);
    }
    // The samples lie in [0, 1), so 0.0 gives an all-false matrix and 1.5 an all-true one, with
    // mixed matrices in between.
    for (double eps : {0.0, 0.03, 0.2, 1.5}) {
      const RecurrenceMatrix m = recurrenceplot_embed(x, eps);
      ASSERT_EQ(m.rows(), n);
      ASSERT_EQ(m.cols(), n);
      EXPECT_TRUE(m == reference_embed(x, eps)) << "n " << n << " eps " << eps;
      EXPECT_TRUE(m == m.transpose()) << "n " << n << " eps " << eps;
    }
  }
}

TEST(Embedding, DistanceMatrixHoldsAbsoluteDifferences) {
  const Series x{0.5, -1.0, 2.0};
  const DistanceMatrix d = recurrenceplot_embed(x);
  ASSERT_EQ(d.rows(), 3);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      EXPECT_DOUBLE_EQ(d(i, j),
                       std::abs(x[static_cast<std::size_t>(i)] - x[static_cast<std::size_t>(j)]));
    }
  }
  // Exact equality is right here, because a - b and b - a round to the same magnitude.
  EXPECT_TRUE(d == d.transpose());
}

}  // namespace
