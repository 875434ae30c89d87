#pragma once

#include <set>
#include <vector>

#include "recurrence/recurrence_matrix.hpp"

// One boolean entry per matrix row.
using ColumnDifference = Eigen::Matrix<bool, Eigen::Dynamic, 1>;

// Returns, for every row i, whether cell (i, a) differs from cell (i, b). The
// column indices are not checked and must be valid.
ColumnDifference recurrenceplot_diff_cols(const RecurrenceMatrix& matrix, int a, int b);

// Returns a matrix of the input's shape whose column k is the difference of
// columns c and k. The column index is not checked and must be valid.
RecurrenceMatrix recurrenceplot_diff_matrix(const RecurrenceMatrix& matrix, int c);

// Returns one set per column holding the rows that are true in that column,
// ascending; a matrix without rows gives one empty set per column.
std::vector<std::set<int>> recurrenceplot_get_neighbours(const RecurrenceMatrix& matrix);
