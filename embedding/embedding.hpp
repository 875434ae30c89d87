#pragma once

// Choosing the delay and the dimension of an embedding.

#include "embedding/cao.hpp"                  // CaoOptions, CaoCurves, cao_dimension
#include "embedding/delay.hpp"                // mutual_information, autocorrelation
#include "embedding/dimension_estimates.hpp"  // DimensionOptions, estimate_dimension
#include "embedding/false_neighbours.hpp"     // FalseNeighbourOptions, false_nearest_neighbours
