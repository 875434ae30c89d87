/*
 * Builds delay vectors from one or more sample columns and cuts ranges out of them. Both embed
 * overloads end in the one for several columns, which checks the options, lengths and samples
 * before it copies anything. Coordinates are stored one after another, each as a contiguous run
 * over all vectors, and vector_range keeps that layout.
 */
#include "phase/phase_space.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

namespace rpcover {

namespace {

// Has to run before vector_count, where a dimension of 0 would turn into a huge unsigned span.
void check_embedding(const EmbeddingOptions& options) {
  if (options.dimension < 1) throw std::invalid_argument("dimension must be 1 or more");
  if (options.delay < 1) throw std::invalid_argument("delay must be 1 or more");
}

// Stops at the first NaN or infinity; `number` counts columns from 1, while the index counts from
// 0.
void check_finite(std::span<const double> column, std::size_t number) {
  for (std::size_t i = 0; i < column.size(); ++i) {
    if (!std::isfinite(column[i])) {
      throw std::invalid_argument("column " + std::to_string(number) + ", index " +
                                  std::to_string(i) + " is not finite");
    }
  }
}

// Returns N - (m-1)tau, or throws when that is below 1.
std::size_t vector_count(std::size_t samples, const EmbeddingOptions& options) {
  // Both factors are widened before multiplying, so the product isn't limited to the range of int.
  // Dimension 3 and delay 2 span 4 samples, so 10 samples give 6 vectors.
  const std::size_t span =
      static_cast<std::size_t>(options.dimension - 1) * static_cast<std::size_t>(options.delay);
  // Compared before subtracting, since the unsigned difference would wrap for a short series.
  if (samples <= span) {
    throw std::invalid_argument(
        "series of " + std::to_string(samples) + " samples is too short for dimension " +
        std::to_string(options.dimension) + " and delay " + std::to_string(options.delay));
  }
  return samples - span;
}

}  // namespace

void check_finite_columns(std::span<const std::span<const double>> columns) {
  for (std::size_t c = 0; c < columns.size(); ++c) check_finite(columns[c], c + 1);
}

PhaseSpace embed(std::span<const double> series, const EmbeddingOptions& options) {
  // Wraps the series as a single column, which is why its errors speak of column 1.
  const std::span<const double> columns[] = {series};
  return embed(std::span<const std::span<const double>>(columns), options);
}

PhaseSpace embed(std::span<const std::span<const double>> columns,
                 const EmbeddingOptions& options) {
  check_embedding(options);
  if (columns.empty()) throw std::invalid_argument("columns must hold at least one column");
  for (std::size_t c = 0; c < columns.size(); ++c) {
    // Equal lengths matter because the vector count comes from column 0 alone and the copy below
    // reads every column that far.
    if (columns[c].size() != columns[0].size()) {
      throw std::invalid_argument("column " + std::to_string(c + 1) + " has " +
                                  std::to_string(columns[c].size()) + " samples, column 1 has " +
                                  std::to_string(columns[0].size()));
    }
    check_finite(columns[c], c + 1);
  }
  PhaseSpace space;
  space.size = vector_count(columns[0].size(), options);
  space.dimension = columns.size() * static_cast<std::size_t>(options.dimension);
  space.coordinates.reserve(space.size * space.dimension);
  for (std::span<const double> column : columns) {
    for (int k = 0; k < options.dimension; ++k) {
      const std::size_t shift =
          static_cast<std::size_t>(k) * static_cast<std::size_t>(options.delay);
      // Appends the column shifted by k delays as one coordinate. With 10 samples, dimension 3 and
      // delay 2, the runs are samples 0-5, 2-7 and 4-9, so the last shift ends exactly at the
      // column's end.
      space.coordinates.insert(space.coordinates.end(),
                               column.begin() + static_cast<std::ptrdiff_t>(shift),
                               column.begin() + static_cast<std::ptrdiff_t>(shift + space.size));
    }
  }
  return space;
}

PhaseSpace vector_range(const PhaseSpace& space, std::size_t first, std::size_t count) {
  // Testing `first` beforehand keeps the subtraction from wrapping, and comparing with the
  // remainder avoids an overflow of first + count. A count of 0 at first == size passes and gives
  // an empty space.
  if (first > space.size || count > space.size - first) {
    throw std::out_of_range("vectors " + std::to_string(first) + " to " +
                            std::to_string(first + count) + " lie outside the " +
                            std::to_string(space.size) + " vectors of the space");
  }
  PhaseSpace part;
  part.size = count;
  part.dimension = space.dimension;
  part.coordinates.reserve(count * space.dimension);
  for (std::size_t c = 0; c < space.dimension; ++c) {
    // The range is cut from each coordinate separately, because a vector's values aren't adjacent
    // in memory.
    const auto coordinate = space.coordinate(c).subspan(first, count);
    part.coordinates.insert(part.coordinates.end(), coordinate.begin(), coordinate.end());
  }
  return part;
}

}  // namespace rpcover
