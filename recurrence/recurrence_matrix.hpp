#pragma once

#include <Eigen/Dense>

// N x N boolean matrix, column-major, one byte per cell: cell (i, j) is true
// when the threshold is strictly greater than |x_i - x_j|.
using RecurrenceMatrix = Eigen::Matrix<bool, Eigen::Dynamic, Eigen::Dynamic>;

// N x N matrix of distances |x_i - x_j|.
using DistanceMatrix = Eigen::MatrixXd;
