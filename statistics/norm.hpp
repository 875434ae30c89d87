#pragma once

// The density of a multivariate normal distribution over Eigen operands.

#include <Eigen/Dense>

// Returns the density at `point` of the normal distribution with `mean` and
// `covariance`: exp(-q/2) / sqrt(det) / (2 pi)^(d/2), with q = v' C^-1 v and
// v = point - mean. Inverse and determinant come from one LU decomposition
// with partial pivoting; a singular or non-positive covariance gives
// infinities or NaN. Empty operands give 1. A mean whose length differs from
// the point's, or a covariance that is not d x d, yields NaN.
double Norm(Eigen::VectorXd point, Eigen::VectorXd mean, Eigen::MatrixXd covariance);
