#include "recurrence/embedding.hpp"

#include "recurrence/embedding_kernels.hpp"
#include "recurrence/huge_pages.hpp"

// Both embeddings fill one contiguous column at a time: |x_i - x_j| equals
// |x_j - x_i| exactly, so walking the storage order yields the same cells as a
// row-by-row walk while writing memory sequentially.

RecurrenceMatrix recurrenceplot_embed(const Series& series, double threshold) {
  const Eigen::Index n = static_cast<Eigen::Index>(series.size());
  RecurrenceMatrix matrix(n, n);
  rpcover::detail::advise_huge_pages(matrix.data(), static_cast<std::size_t>(matrix.size()));
  const rpcover::detail::ColumnKernel fill_column = rpcover::detail::best_column_kernel();
  for (Eigen::Index j = 0; j < n; ++j) {
    fill_column(series.data(), n, series[static_cast<std::size_t>(j)], threshold,
                matrix.data() + j * n);
  }
  return matrix;
}

DistanceMatrix recurrenceplot_embed(const Series& series) {
  const Eigen::Index n = static_cast<Eigen::Index>(series.size());
  const Eigen::Map<const Eigen::ArrayXd> x(series.data(), n);
  DistanceMatrix matrix(n, n);
  for (Eigen::Index j = 0; j < n; ++j) {
    matrix.col(j) = (x - x(j)).abs().matrix();
  }
  return matrix;
}
