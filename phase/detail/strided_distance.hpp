#pragma once

// The compared distance of two vectors wherever their coordinates lie: the one loop behind
// compared_distance, so that every copy of a space's vectors compares bit for bit alike.

#include <cstddef>

#include "phase/recurrence_rule.hpp"

namespace rpcover::detail {

// Returns the compared distance (see compared_distance) of the vectors whose coordinate c is
// a[c * a_stride] and b[c * b_stride], dim coordinates each, summed in coordinate order.
double strided_distance(const double* a, std::size_t a_stride, const double* b,
                        std::size_t b_stride, std::size_t dim, Norm norm);

}  // namespace rpcover::detail
