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
// that its bounds settle nothing and never produce a NaN. Where the processor runs AVX-512 the
// same boxes are also kept in single precision, each end rounded outwards (the least value
// down, the greatest up; beyond the float range to -inf and +inf), for plan_tile_avx512.
class BlockBounds {
 public:
  explicit BlockBounds(const PhaseSpace& space);

  std::size_t blocks() const { return blocks_; }
  // Returns the bounds of coordinate c, one per block; readable up to 8 entries past the last.
  const double* lo(std::size_t c) const { return lo_.data() + c * stride_; }
  const double* hi(std::size_t c) const { return hi_.data() + c * stride_; }
  // Returns whether the single-precision boxes are kept, and those of coordinate c (readable
  // as lo and hi are).
  bool has_narrow() const { return !narrow_lo_.empty(); }
  const float* narrow_lo(std::size_t c) const { return narrow_lo_.data() + c * stride_; }
  const float* narrow_hi(std::size_t c) const { return narrow_hi_.data() + c * stride_; }
  // Returns the greatest magnitude of a finite coordinate (0 for none).
  double magnitude() const { return magnitude_; }

 private:
  std::size_t blocks_ = 0, stride_ = 0;
  double magnitude_ = 0;
  std::vector<double> lo_, hi_;
  std::vector<float> narrow_lo_, narrow_hi_;
};

// Plans the tile `tile` (i0 and j0 multiples of 8) of the spaces whose bounds are `rows` and
// `cols`, with the threshold in compared form. Returns false when every block is empty. Takes
// plan_tile_avx512 where both bounds hold single-precision boxes and the data suit them (see
// narrow_plan_suits), else plan_tile_avx2 where the processor runs AVX2, else
// plan_tile_plain. Each may compute blocks plan_tile_plain settles, never the reverse.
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

// The plan with AVX2, four block pairs per instruction; only valid where
// tile_avx2_available(). Tiles at multiples of 16 (dimension at most 16) are planned from the
// runs of 16 first, and where these settle no pair of the tile it is planned as computed whole;
// every other tile takes plan_tile_plain. Elsewhere it is plan_tile_plain's plan.
bool plan_tile_avx2(const BlockBounds& rows, const BlockBounds& cols, const TileSpan& tile,
                    Norm norm, Comparison comparison, double threshold, TilePlan& plan);

// The plan from the single-precision boxes, 16 block pairs per instruction with AVX-512; only
// valid where both bounds has_narrow(). Every block pair of the tile is tested, any dimension.
//
// Exactness: each operation of the bound is rounded towards the side that keeps it a bound
// (the lower bound down, the upper bound up, in the instruction's own rounding mode), and a
// double no greater than a real number is no greater than that number rounded to nearest. So,
// with lo_f <= x and y <= hi_f, fl_down(lo_f - hi_f) <= x - y gives fl_down(lo_f - hi_f) <=
// fl(x - y); by induction over the coordinates in the cell's order, each partial sum of the
// lower bound is at most the cell's partial sum as computed (and the upper bound at least),
// whatever the magnitudes. The threshold is rounded up to a float for the empty test and down
// for the full one. The bound is looser than the double one by the floats' rounding, so near
// the threshold it computes some blocks plan_tile_plain settles, never the reverse.
bool plan_tile_avx512(const BlockBounds& rows, const BlockBounds& cols, const TileSpan& tile,
                      Norm norm, Comparison comparison, double threshold, TilePlan& plan);

// Returns whether plan_tile takes plan_tile_avx512 for these bounds and threshold: both hold
// single-precision boxes, the coordinates' magnitudes are at most 2^50, and the threshold (its
// square root for the Euclidean norm) lies in [2^-50, 2^50] and is at least 2^-12 of the
// magnitude, so that the floats' rounding of the boxes moves the bound by at most about 2^-11
// of the threshold. Elsewhere (huge or tiny magnitudes, a threshold far below the data's
// scale) the double boxes settle more. Also false while the processor flushes subnormal
// values to zero, under which the floats' directed rounding no longer bounds the cells.
bool narrow_plan_suits(const BlockBounds& rows, const BlockBounds& cols, Norm norm,
                       double threshold);

}  // namespace rpcover::detail
