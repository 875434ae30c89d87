/*
 * Evaluates a multivariate normal density by checking shapes, forming the quadratic form from an
 * LU factorisation and scaling by a power of 2 pi.
 */
#include "statistics/norm.hpp"

#include <cmath>
#include <limits>

double Norm(Eigen::VectorXd point, Eigen::VectorXd mean, Eigen::MatrixXd covariance) {
  const Eigen::Index d = point.size();
  if (mean.size() != d || covariance.rows() != d || covariance.cols() != d) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  // With no dimensions the quadratic form is skipped and the exponent is -0.0.
  double e = std::exp(0.0 * -0.5);
  if (covariance.rows() > 0) {
    const Eigen::VectorXd v = point - mean;
    const Eigen::PartialPivLU<Eigen::MatrixXd> lu(covariance);
    const Eigen::RowVectorXd weighted = v.transpose() * lu.inverse();
    const double q = (weighted.array() * v.transpose().array()).sum();
    // With d = 1, covariance 4 and v = 2, q is 1 and e becomes exp(-0.5) / 2.
    e = std::exp(q * -0.5) / std::sqrt(lu.determinant());
  }
  return e / std::pow(6.283185307179586, static_cast<double>(d) * 0.5);
}
