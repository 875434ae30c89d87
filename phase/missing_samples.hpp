#pragma once

// Samples a recording lacks, written as NaN, and the delay vectors they leave out of a plot.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "phase/phase_space.hpp"

namespace rpcover {

// Returns one flag per sample row: 1 where any of the columns holds NaN there (a vector built
// from several columns lacks that row whichever column misses it). The columns must have the
// length of the first; a longer one is read to that length.
std::vector<std::uint8_t> missing_rows(std::span<const std::span<const double>> columns);

// Returns one flag per delay vector of a series with these missing rows: vector j is excluded
// when any of rows j + k * delay (k < dimension) is missing. Empty when the series is too
// short for one vector.
std::vector<std::uint8_t> excluded_vectors(std::span<const std::uint8_t> missing,
                                           const EmbeddingOptions& options);

// Returns each column with its NaN samples replaced by the mean of its other samples (0 when
// it has none): finite stand-ins that let the series be embedded, for vectors that are then
// left out of every cell. Infinite samples are kept (embedding rejects them).
std::vector<std::vector<double>> filled_columns(std::span<const std::span<const double>> columns);

// Returns each column without its NaN samples (what its statistics are taken over).
std::vector<std::vector<double>> present_samples(std::span<const std::span<const double>> columns);

}  // namespace rpcover
