/*
 * Compares columns of a recurrence matrix cell by cell and collects each column's true rows as
 * index sets; the full difference matrix is built by repeating the two-column comparison.
 */
#include "recurrence/column_compare.hpp"

ColumnDifference recurrenceplot_diff_cols(const RecurrenceMatrix& matrix, int a, int b) {
  return matrix.col(a).cwiseNotEqual(matrix.col(b));
}

RecurrenceMatrix recurrenceplot_diff_matrix(const RecurrenceMatrix& matrix, int c) {
  RecurrenceMatrix result(matrix.rows(), matrix.cols());
  for (Eigen::Index k = 0; k < matrix.cols(); ++k) {
    // At k == c the column is compared with itself, so it comes out all false.
    result.col(k) = recurrenceplot_diff_cols(matrix, c, static_cast<int>(k));
  }
  return result;
}

std::vector<std::set<int>> recurrenceplot_get_neighbours(const RecurrenceMatrix& matrix) {
  std::vector<std::set<int>> neighbours(static_cast<std::size_t>(matrix.cols()));
  for (Eigen::Index c = 0; c < matrix.cols(); ++c) {
    // Rows form the inner loop because a column's cells are contiguous in memory.
    for (Eigen::Index i = 0; i < matrix.rows(); ++i) {
      if (matrix(i, c)) neighbours[static_cast<std::size_t>(c)].insert(static_cast<int>(i));
    }
  }
  return neighbours;
}
