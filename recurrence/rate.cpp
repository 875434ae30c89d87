/*
 * Counts the true cells and divides twice by the column count, taking the matrix as square.
 */
#include "recurrence/rate.hpp"

#include <cstdint>

double get_dotratio(RecurrenceMatrix& matrix) {
  const std::int64_t count = (matrix.array() == true).count();
  const double n = static_cast<double>(static_cast<int>(matrix.cols()));
  return static_cast<double>(count) / n / n;
}
