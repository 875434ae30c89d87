#pragma once

// The argument checks shared by the delay and dimension estimates.

#include <cstddef>
#include <span>

namespace rpcover::detail {

// Throws std::invalid_argument for a non-finite sample ("series index I is not finite").
void check_finite_series(std::span<const double> series);

// Throws std::invalid_argument naming max_delay unless 1 <= max_delay < N, and as
// check_finite_series.
void check_max_delay(std::span<const double> series, int max_delay);

// Throws std::invalid_argument naming the parameter unless delay >= 1, max_dimension >= 1 and
// theiler >= 1, for a non-finite sample, and unless the series gives at least 2 theiler
// vectors at dimension `largest` (max_dimension, or one more) that exist one dimension
// higher: N - largest delay >= 2 theiler, so that every vector has a neighbour outside the
// window.
void check_dimension_arguments(std::span<const double> series, int delay, int max_dimension,
                               std::size_t theiler, int largest);

}  // namespace rpcover::detail
