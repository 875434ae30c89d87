#include "recurrence/embedding.hpp"

#include <cmath>
#include <cstddef>

// Both embeddings fill one contiguous column at a time: |x_i - x_j| equals
// |x_j - x_i| exactly, so walking the storage order yields the same cells as a
// row-by-row walk while writing memory sequentially.

RecurrenceMatrix recurrenceplot_embed(const Series& series, double threshold) {
  const Eigen::Index n = static_cast<Eigen::Index>(series.size());
  RecurrenceMatrix matrix(n, n);
  const double* x = series.data();
  bool* cell = matrix.data();
  for (Eigen::Index j = 0; j < n; ++j) {
    const double xj = x[j];
    bool* column = cell + j * n;
    for (Eigen::Index i = 0; i < n; ++i) {
      column[i] = threshold > std::fabs(x[i] - xj);
    }
  }
  return matrix;
}

DistanceMatrix recurrenceplot_embed(const Series& series) {
  const Eigen::Index n = static_cast<Eigen::Index>(series.size());
  DistanceMatrix matrix(n, n);
  const double* x = series.data();
  double* cell = matrix.data();
  for (Eigen::Index j = 0; j < n; ++j) {
    const double xj = x[j];
    double* column = cell + j * n;
    for (Eigen::Index i = 0; i < n; ++i) {
      column[i] = std::fabs(x[i] - xj);
    }
  }
  return matrix;
}
