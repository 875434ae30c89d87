/*
 * Runs two dimension estimates, false nearest neighbours and Cao's method, on one series from one
 * set of options. Each helper copies the shared settings into its estimator's own options and
 * gives it one of two progress stages.
 */
#include "embedding/dimension_estimates.hpp"

namespace rpcover {

FalseNeighbourOptions false_neighbour_options(const DimensionOptions& options) {
  FalseNeighbourOptions fnn;
  fnn.delay = options.delay;
  fnn.max_dimension = options.max_dimension;
  fnn.r_tol = options.r_tol;
  fnn.a_tol = options.a_tol;
  fnn.theiler = options.theiler;
  fnn.threshold = options.fnn_threshold;
  // An unset norm leaves the estimator's own default in place, so the two estimates need not use
  // the same one.
  fnn.norm = options.norm.value_or(fnn.norm);
  fnn.threads = options.threads;
  fnn.progress = stage_progress(options.progress, 0, 2);
  return fnn;
}

CaoOptions cao_options(const DimensionOptions& options) {
  CaoOptions cao;
  cao.delay = options.delay;
  cao.max_dimension = options.max_dimension;
  cao.theiler = options.theiler;
  cao.tolerance = options.cao_tolerance;
  cao.norm = options.norm.value_or(cao.norm);
  cao.threads = options.threads;
  cao.progress = stage_progress(options.progress, 1, 2);
  return cao;
}

DimensionEstimates estimate_dimension(std::span<const double> series,
                                      const DimensionOptions& options) {
  // Braced initialisation evaluates from left to right, which matches the stage numbers 0 and 1
  // given to the progress callbacks.
  return {false_nearest_neighbours(series, false_neighbour_options(options)),
          cao_dimension(series, cao_options(options))};
}

}  // namespace rpcover
