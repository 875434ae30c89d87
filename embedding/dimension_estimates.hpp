#pragma once

// Both estimates of the embedding dimension, false nearest neighbours and Cao's E1 and E2, run
// with one set of options.

#include <cstddef>
#include <optional>
#include <span>

#include "embedding/cao.hpp"
#include "embedding/false_neighbours.hpp"
#include "phase/recurrence_rule.hpp"

namespace rpcover {

struct DimensionOptions {
  int delay = 1;                // tau >= 1
  int max_dimension = 10;       // m runs 1 ... max_dimension
  std::size_t theiler = 1;      // neighbours j of i need |i - j| >= theiler
  double r_tol = 10;            // false neighbours: distance criterion
  double a_tol = 2;             // false neighbours: size criterion
  double fnn_threshold = 0.01;  // false neighbours: the share that suggests m
  double cao_tolerance = 0.05;  // Cao: the change of E1 that counts as saturated
  std::optional<Norm> norm;     // absent: each its own (Euclidean for FNN, maximum for Cao)
  int threads = 0;              // as in parallel_for (0: every core)
  ProgressCallback progress{};  // both estimates' (each half of the run)
};

struct DimensionEstimates {
  FalseNeighbours false_neighbours;
  CaoCurves cao;
};

// Returns the options of each estimate that `options` gives.
FalseNeighbourOptions false_neighbour_options(const DimensionOptions& options);
CaoOptions cao_options(const DimensionOptions& options);

// Returns false_nearest_neighbours and cao_dimension of the series under `options`, which
// throw std::invalid_argument as they do.
DimensionEstimates estimate_dimension(std::span<const double> series,
                                      const DimensionOptions& options);

}  // namespace rpcover
