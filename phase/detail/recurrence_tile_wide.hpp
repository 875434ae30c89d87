#pragma once

// What the vector kernels of a tile share: the coordinates of a full tile, and the clearing of
// the words of several thresholds.

#include <algorithm>
#include <bit>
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

// Returns whether the tile's vectors have 1 to 16 coordinates, filling `ptr` when they do.
inline bool vector_tile(const TileSpan& tile, TilePointers& ptr) {
  const std::size_t dim = tile.rows->dimension;
  if (dim == 0 || dim > 16) return false;
  for (std::size_t c = 0; c < dim; ++c) {
    ptr.rows[c] = tile.rows->coordinates.data() + c * tile.rows->size + tile.i0;
    ptr.cols[c] = tile.cols->coordinates.data() + c * tile.cols->size + tile.j0;
  }
  return true;
}

// Returns whether the tile takes the wide path of the kernels that read whole row blocks (64
// rows and 1 to 16 coordinates), filling `ptr` when it does; the other tiles take the plain one.
inline bool wide_tile(const TileSpan& tile, TilePointers& ptr) {
  return tile.nr == kTileSide && vector_tile(tile, ptr);
}

// Returns the bits of the rows [0, nr) of a word, 1 <= nr <= 64.
inline std::uint64_t first_rows(std::size_t nr) {
  return nr >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << nr) - 1;
}

// Writes words[0, 64) of a planned tile of nr rows and nc columns: each column's full blocks set
// (rows >= nr clear), columns >= nc clear, and calls compute(r, p0, cols) for every block of rows
// 8r to 8r + 7 (8r < nr) the plan marks for computing in columns [p0, p0 + cols), to add that
// block's cells. The eight columns of a
// column block share the plan, so the branches follow the blocks, not the columns. (`compute`
// is a lambda of the vector kernel, built for its target: it is inlined once this function is.)
template <class Compute>
__attribute__((always_inline)) inline void each_planned_block(const TilePlan& plan, std::size_t nr,
                                                              std::size_t nc, std::uint64_t* words,
                                                              Compute&& compute) {
  const unsigned blocks = (1u << ((nr + 7) / 8)) - 1;
  for (std::size_t cb = 0; cb < 8; ++cb) {
    const std::size_t p0 = 8 * cb;
    const std::uint64_t full = p0 < nc ? full_block_rows(plan, cb) & first_rows(nr) : 0;
    for (std::size_t q = 0; q < 8; ++q) words[p0 + q] = full;
    if (p0 >= nc) continue;
    const std::size_t cols = std::min<std::size_t>(8, nc - p0);
    for (unsigned c = plan.compute[cb] & blocks; c; c &= c - 1) {
      compute(static_cast<std::size_t>(std::countr_zero(c)), p0, cols);
    }
  }
  for (std::size_t p = nc; p < kTileSide; ++p) words[p] = 0;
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
