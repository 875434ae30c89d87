#pragma once

// The settings that the four experiment programs share, each stated once, and
// the signals they build from them.

#include "recurrence/error_rate.hpp"
#include "recurrence/recurrence_matrix.hpp"
#include "signals/signals.hpp"
#include "toolbox/toolbox.hpp"

namespace rpcover::detail {

// The recurrence threshold of the picture and the column sweep.
inline constexpr double snapshot_threshold = 0.03;

// Random searches averaged into one measured value.
inline constexpr int search_trials = 400;

// Input columns of each search in the length and threshold sweeps.
inline constexpr int sweep_inputs = 30;

// Returns n samples of the logistic map x -> 3.8 x (1 - x) from x0 = 0.1.
inline Series logistic_series(int n) { return setchaos_logistic(n, 3.8, 0.1); }

// Returns n samples of the AR(1) process x_t = -0.8 x_(t-1) + N(0, 0.5) from
// x0 = 0.1, rescaled into [0, 1] by vectornormalize(&raw, 0, 1) (so the
// largest raw sample maps to 0). Each call draws a fresh noise sequence from
// the process engine.
inline Series rescaled_ar_series(C& c, int n) {
  const Series raw = setlinear_ar_simple(n, -0.8, 0.5, 0.1);
  return c.vectornormalize(&raw, 0, 1);
}

// Returns the mean error of search_trials searches with `inputs` input
// columns on the matrix, divided by its number of samples (rows).
inline double relative_error(RecurrenceMatrix& matrix, int inputs) {
  return error_rate(matrix, inputs, search_trials) / static_cast<double>(matrix.rows());
}

}  // namespace rpcover::detail
