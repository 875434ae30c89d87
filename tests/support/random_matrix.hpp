#pragma once

// Seeded random boolean matrices for the invariant tests of the recurrence
// code.

#include "recurrence/recurrence_matrix.hpp"

#include <random>

namespace test_support {

// Returns a rows x cols matrix whose cells are true with probability
// `density`, drawn column by column from `engine`.
inline RecurrenceMatrix random_matrix(int rows, int cols, double density, std::mt19937& engine) {
  std::bernoulli_distribution cell(density);
  RecurrenceMatrix m(rows, cols);
  for (Eigen::Index j = 0; j < m.cols(); ++j) {
    for (Eigen::Index i = 0; i < m.rows(); ++i) {
      m(i, j) = cell(engine);
    }
  }
  return m;
}

// The same from a fresh engine seeded with `seed`.
inline RecurrenceMatrix random_matrix(int rows, int cols, double density, unsigned seed) {
  std::mt19937 engine(seed);
  return random_matrix(rows, cols, density, engine);
}

}  // namespace test_support
