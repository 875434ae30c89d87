#pragma once

#include "recurrence/recurrence_matrix.hpp"

// Returns the mean search_ex error count over `trials` random searches on the
// matrix (not divided by the number of rows). Before each trial the column
// order, kept across trials and starting at 0, 1, ..., C - 1, is shuffled with
// exactly C - 1 rand() calls (j = rand() % (i + 1) for i = 1 to C - 1, swapping
// positions i and j when they differ); its first a entries are the inputs and
// randuniform(C - 2) + 1 from mt picks the target, which may be an input.
// rand() is never seeded here. 0 trials give NaN. Calls outside the contract
// (fewer than 2 columns, a < 0, a > C or trials < 0) draw nothing and return
// NaN. The matrix is only read.
double error_rate(RecurrenceMatrix& matrix, int a, int trials);
