#pragma once

// What the vector kernels of a tile share: the coordinates of a full tile, and the clearing of
// the words of several thresholds.

#include <cstddef>
#include <cstdint>

#include "phase/detail/recurrence_tile.hpp"

namespace rpcover::detail {

// The coordinates of a full tile: row coordinate c starts at rows[c], column coordinate c at
// cols[c] (both already offset to the tile).
struct TilePointers {
  const double* rows[16];
  const double* cols[16];
};

// Returns whether the tile takes the wide path (64 rows and 1 to 16 coordinates), filling
// `ptr` when it does; the other tiles take the plain one.
inline bool wide_tile(const TileSpan& tile, TilePointers& ptr) {
  const std::size_t dim = tile.rows->dimension;
  if (tile.nr != kTileSide || dim == 0 || dim > 16) return false;
  for (std::size_t c = 0; c < dim; ++c) {
    ptr.rows[c] = tile.rows->coordinates.data() + c * tile.rows->size + tile.i0;
    ptr.cols[c] = tile.cols->coordinates.data() + c * tile.cols->size + tile.j0;
  }
  return true;
}

// Clears the 64 words of each of `count` thresholds, those of threshold k at words + 64 slots[k].
inline void clear_threshold_words(std::size_t count, const std::size_t* slots,
                                  std::uint64_t* words) {
  for (std::size_t k = 0; k < count; ++k) {
    std::uint64_t* out = words + kTileSide * slots[k];
    for (std::size_t p = 0; p < kTileSide; ++p) out[p] = 0;
  }
}

}  // namespace rpcover::detail
