#pragma once

#include "recurrence/recurrence_matrix.hpp"

// Returns the recurrence rate count / n / n, n being the number of columns;
// a 0 x 0 matrix gives NaN.
double get_dotratio(RecurrenceMatrix& matrix);
