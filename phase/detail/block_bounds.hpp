#pragma once

// Boxes around runs of consecutive vectors, and the plan of a tile they give: the blocks of
// 8 x 8 cells that cannot hold a recurrent cell, those whose every cell is recurrent, and the
// rest, which must be computed. A sampled flow moves little from one vector to the next, so
// the boxes are small and most blocks of a sparse plot are settled without a distance.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "phase/detail/recurrence_tile.hpp"
#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"

namespace rpcover::detail {

inline constexpr std::size_t kBlockSide = 8;

// Per coordinate, the least and greatest value over each run of 8 consecutive vectors (the
// last run may be shorter). A run holding a non-finite coordinate gets (-inf, +inf) there, so
// that its bounds settle nothing and never produce a NaN.
class BlockBounds {
 public:
  explicit BlockBounds(const PhaseSpace& space);

  std::size_t blocks() const { return blocks_; }
  // Returns the bounds of coordinate c, one per block; readable up to 8 entries past the last.
  const double* lo(std::size_t c) const { return lo_.data() + c * stride_; }
  const double* hi(std::size_t c) const { return hi_.data() + c * stride_; }

 private:
  std::size_t blocks_ = 0, stride_ = 0;
  std::vector<double> lo_, hi_;
};

// Plans the tile `tile` (i0 and j0 multiples of 8) of the spaces whose bounds are `rows` and
// `cols`, with the threshold in compared form. Returns false when every block is empty. Tiles
// at multiples of 16 are planned from the runs of 16 first; where these settle no pair of the
// tile, the tile is planned as computed whole (see plan_wide), so the plan may compute blocks
// plan_tile_plain settles, never the reverse.
//
// Exactness: the bounds are evaluated with the very operations compared_distance applies to
// a cell, in the same order, and every one of them is monotone under round-to-nearest:
// x >= lo_r and y <= hi_c give x - y >= lo_r - hi_c, hence fl(x - y) >= fl(lo_r - hi_c); the
// same holds for y - x, and fl(y - x) = -fl(x - y), so |fl(x - y)| >= max(fl(lo_r - hi_c),
// fl(lo_c - hi_r), 0). Squaring a non-negative value, adding, taking the maximum and the
// absolute value are monotone in each argument, so the bound summed in the cell's order is at
// most the cell's own compared distance as computed, bit for bit, and it settles a block
// empty only where no cell's computed distance is within; the same argument from above
// (|fl(x - y)| <= max(fl(hi_r - lo_c), fl(hi_c - lo_r))) settles a block full. No margin is
// needed, for subnormal differences and overflow to infinity alike (both are rounded
// monotonically); a NaN bound settles nothing.
bool plan_tile(const BlockBounds& rows, const BlockBounds& cols, const TileSpan& tile, Norm norm,
               Comparison comparison, double threshold, TilePlan& plan);

// The same plan, one block pair at a time; runs everywhere.
bool plan_tile_plain(const BlockBounds& rows, const BlockBounds& cols, const TileSpan& tile,
                     Norm norm, Comparison comparison, double threshold, TilePlan& plan);

}  // namespace rpcover::detail
