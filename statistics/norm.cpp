#include "statistics/norm.hpp"

#include <cmath>
#include <limits>

double Norm(Eigen::VectorXd point, Eigen::VectorXd mean, Eigen::MatrixXd covariance) {
  const Eigen::Index d = point.size();
  if (mean.size() != d || covariance.rows() != d || covariance.cols() != d) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  const Eigen::VectorXd v = point - mean;
  double q = 0.0;
  double e = 0.0;
  if (covariance.rows() > 0) {
    const Eigen::PartialPivLU<Eigen::MatrixXd> lu(covariance);
    const Eigen::RowVectorXd weighted = v.transpose() * lu.inverse();
    q = (weighted.array() * v.transpose().array()).sum();
    e = std::exp(q * -0.5) / std::sqrt(lu.determinant());
  } else {
    e = std::exp(q * -0.5);
  }
  return e / std::pow(6.283185307179586, static_cast<double>(d) * 0.5);
}
