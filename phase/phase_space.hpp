#pragma once

// Delay-embedded phase spaces of one or more series.

#include <cstddef>
#include <span>
#include <vector>

namespace rpcover {

// Delay-embedding settings: vector i is (x_i, x_{i+delay}, ..., x_{i+(dimension-1)delay}).
struct EmbeddingOptions {
  int dimension = 1;  // m >= 1
  int delay = 1;      // tau >= 1
};

// The delay vectors of a series, coordinate-major: coordinate c of vector i is
// coordinates[c * size + i], so every coordinate is one contiguous run of `size` values.
struct PhaseSpace {
  std::size_t size = 0;       // number of vectors
  std::size_t dimension = 0;  // coordinates per vector
  std::vector<double> coordinates;

  // Returns coordinate c of every vector, `size` values.
  std::span<const double> coordinate(std::size_t c) const {
    return {coordinates.data() + c * size, size};
  }
};

// Returns the delay embedding of one series: N - (m-1)tau vectors of m coordinates. Throws
// std::invalid_argument naming the parameter for m < 1 or tau < 1, for a non-finite sample
// ("column 1, index I is not finite") and for a series too short to give one vector.
PhaseSpace embed(std::span<const double> series, const EmbeddingOptions& options = {});

// Throws std::invalid_argument "column C, index I is not finite" (C from 1) for the first
// sample of `columns` that is not finite, column by column; returns for none.
void check_finite_columns(std::span<const std::span<const double>> columns);

// Returns the joint delay embedding of several columns of equal length: the m coordinates of
// column 0, then those of column 1, and so on, per vector. Throws std::invalid_argument as
// above (naming the 1-based column of a non-finite sample), for no columns and for columns of
// unequal length.
PhaseSpace embed(std::span<const std::span<const double>> columns,
                 const EmbeddingOptions& options = {});

// Returns vectors [first, first + count) of `space` as a space of their own. A range that
// does not lie inside the space throws std::out_of_range.
PhaseSpace vector_range(const PhaseSpace& space, std::size_t first, std::size_t count);

}  // namespace rpcover
