#pragma once

#include "recurrence/recurrence_matrix.hpp"
#include "toolbox/series.hpp"

// Returns the N x N recurrence matrix of the series: cell (i, j) is
// (threshold > |x_i - x_j|). The comparison is strict, a NaN distance gives
// false, an empty series a 0 x 0 matrix.
RecurrenceMatrix recurrenceplot_embed(const Series& series, double threshold);

// Returns the N x N matrix of distances |x_i - x_j|; an empty series gives a
// 0 x 0 matrix.
DistanceMatrix recurrenceplot_embed(const Series& series);
