/*
 * Checks the multivariate normal density that Norm computes from a point, a mean and a covariance
 * against closed-form values. It also fixes the results for no dimensions, for covariances that
 * are not positive definite and for sizes that do not fit together.
 */
#include "statistics/statistics.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

TEST(Norm, DensityOfTheStandardNormalAndOfNoDimensions) {
  const Eigen::VectorXd zero = Eigen::VectorXd::Zero(1);
  EXPECT_DOUBLE_EQ(Norm(zero, zero, Eigen::MatrixXd::Identity(1, 1)), 0.3989422804014327);
  EXPECT_EQ(Norm(Eigen::VectorXd(), Eigen::VectorXd(), Eigen::MatrixXd()), 1.0);
}

TEST(Norm, UsesTheInverseAndDeterminantOfTheCovariance) {
  struct Case {
    Eigen::Vector2d point, mean;
    Eigen::Matrix2d covariance;
    double expected;
  };
  // With q the squared distance weighted by the inverse covariance, two dimensions give exp(-q /
  // 2) / (2 pi sqrt(det)).
  const Case cases[] = {
      // diag(4, 1): q = 2^2 / 4 + 1 = 2, det 4.
      {{2, 1}, {0, 0}, (Eigen::Matrix2d() << 4, 0, 0, 1).finished(), std::exp(-1.0) / 2 / kTwoPi},
      // [[2, 1], [1, 2]]: inverse [[2, -1], [-1, 2]] / 3, so q = 2/3; det 3.
      {{2, 3},
       {1, 2},
       (Eigen::Matrix2d() << 2, 1, 1, 2).finished(),
       std::exp(-1.0 / 3) / std::sqrt(3.0) / kTwoPi},
      // A zero leading entry needs the row exchange of partial pivoting; the
      // determinant -4 then makes the density NaN.
      {{1, 0}, {0, 0}, (Eigen::Matrix2d() << 0, 2, 2, 0).finished(), std::nan("")},
  };
  for (const Case& c : cases) {
    const double density = Norm(c.point, c.mean, c.covariance);
    // NaN compares unequal even to itself, so EXPECT_NEAR could not confirm it.
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(density)) << c.covariance;
    } else {
      EXPECT_NEAR(density, c.expected, 1e-15) << c.covariance;
    }
  }
  const Eigen::VectorXd v = Eigen::VectorXd::Ones(2);
  // A zero covariance has determinant 0 and no inverse; the test accepts infinity or NaN.
  EXPECT_FALSE(std::isfinite(Norm(v, v * 0, Eigen::MatrixXd::Zero(2, 2))));
}

TEST(Norm, MismatchedSizesGiveNaN) {
  const Eigen::VectorXd two = Eigen::VectorXd::Zero(2), three = Eigen::VectorXd::Zero(3);
  // The four calls differ in what fails to match: a longer mean, a larger covariance, one that is
  // not square, and empty vectors with a 1 x 1 covariance.
  EXPECT_TRUE(std::isnan(Norm(two, three, Eigen::MatrixXd::Identity(2, 2))));
  EXPECT_TRUE(std::isnan(Norm(two, two, Eigen::MatrixXd::Identity(3, 3))));
  EXPECT_TRUE(std::isnan(Norm(two, two, Eigen::MatrixXd::Identity(2, 3))));
  EXPECT_TRUE(
      std::isnan(Norm(Eigen::VectorXd(), Eigen::VectorXd(), Eigen::MatrixXd::Identity(1, 1))));
}

}  // namespace
