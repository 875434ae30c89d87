#include "phase/detail/block_bounds.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "phase/detail/unrolled_dimension.hpp"
#include "toolbox/cpu_features.hpp"

#if defined(__x86_64__) && defined(__GNUC__)
#define RPCOVER_X86_PLANS 1
// GCC's AVX-512 intrinsics start some results from a deliberately undefined register, which
// its own -Wuninitialized reports at the header's lines.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

namespace rpcover::detail {

namespace {

// Returns the greatest float no greater than x (-inf below the float range).
float float_down(double x) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (x > kMax) return std::numeric_limits<float>::max();
  if (x < -kMax) return -std::numeric_limits<float>::infinity();
  const float f = static_cast<float>(x);
  return static_cast<double>(f) > x ? std::nextafter(f, -std::numeric_limits<float>::infinity())
                                    : f;
}

// Returns the least float no less than x (+inf above the float range).
float float_up(double x) { return -float_down(-x); }

}  // namespace

BlockBounds::BlockBounds(const PhaseSpace& space)
    : blocks_((space.size + kBlockSide - 1) / kBlockSide), stride_(blocks_ + kBlockSide) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  lo_.assign(space.dimension * stride_, 0.0);
  hi_.assign(space.dimension * stride_, 0.0);
  for (std::size_t c = 0; c < space.dimension; ++c) {
    const double* x = space.coordinates.data() + c * space.size;
    for (std::size_t k = 0; k < blocks_; ++k) {
      const std::size_t end = std::min(space.size, (k + 1) * kBlockSide);
      double lo = x[k * kBlockSide], hi = lo;
      bool finite = true;
      for (std::size_t i = k * kBlockSide; i < end; ++i) {
        lo = std::min(lo, x[i]);
        hi = std::max(hi, x[i]);
        finite = finite && std::isfinite(x[i]);
      }
      lo_[c * stride_ + k] = finite ? lo : -kInf;
      hi_[c * stride_ + k] = finite ? hi : kInf;
      if (finite) magnitude_ = std::max({magnitude_, std::abs(lo), std::abs(hi)});
    }
  }
  if (!cpu_has_avx512()) return;
  narrow_lo_.resize(lo_.size());
  narrow_hi_.resize(hi_.size());
  for (std::size_t p = 0; p < lo_.size(); ++p) {
    narrow_lo_[p] = float_down(lo_[p]);
    narrow_hi_[p] = float_up(hi_[p]);
  }
}

bool narrow_plan_suits(const BlockBounds& rows, const BlockBounds& cols, Norm norm,
                       double threshold) {
  if (!rows.has_narrow() || !cols.has_narrow()) return false;
#if defined(RPCOVER_X86_PLANS)
  // Flushing subnormal results or inputs to zero (set by some host programs) would move the
  // floats' bounds to the wrong side; the double planners stay exact under it.
  constexpr unsigned kFlushToZero = 0x8000, kDenormalsAreZero = 0x0040;
  if ((_mm_getcsr() & (kFlushToZero | kDenormalsAreZero)) != 0) return false;
#endif
  const double magnitude = std::max(rows.magnitude(), cols.magnitude()) * 0x1p-12;
  // The Euclidean threshold is a square; written so that a NaN threshold fails.
  if (norm == Norm::euclidean) {
    return magnitude <= 0x1p38 && threshold >= 0x1p-100 && threshold <= 0x1p100 &&
           threshold >= magnitude * magnitude;
  }
  return magnitude <= 0x1p38 && threshold >= 0x1p-50 && threshold <= 0x1p50 &&
         threshold >= magnitude;
}

namespace {

// The block counts of a tile.
std::size_t tile_blocks(std::size_t cells) { return (cells + kBlockSide - 1) / kBlockSide; }

// Transposes an 8 x 8 bit matrix: bit 8r + c goes to bit 8c + r.
std::uint64_t transpose8(std::uint64_t x) {
  std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
  x = x ^ t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
  x = x ^ t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
  return x ^ t ^ (t << 28);
}

// Writes the plan from its rows (byte r: bit c for column block c of row block r).
bool plan_from_rows(std::uint64_t compute_rows, std::uint64_t full_rows, TilePlan& plan) {
  const std::uint64_t compute = transpose8(compute_rows), full = transpose8(full_rows);
  for (std::size_t c = 0; c < 8; ++c) {
    plan.compute[c] = static_cast<std::uint8_t>(compute >> (8 * c));
    plan.full[c] = static_cast<std::uint8_t>(full >> (8 * c));
  }
  return (compute_rows | full_rows) != 0;
}

}  // namespace

bool plan_tile_plain(const BlockBounds& rows, const BlockBounds& cols, const TileSpan& tile,
                     Norm norm, Comparison comparison, double threshold, TilePlan& plan) {
  const std::size_t rb0 = tile.i0 / kBlockSide, cb0 = tile.j0 / kBlockSide;
  const std::size_t dim = tile.rows->dimension;
  std::uint64_t compute = 0, full = 0;
  for (std::size_t r = 0; r < tile_blocks(tile.nr); ++r) {
    for (std::size_t c = 0; c < tile_blocks(tile.nc); ++c) {
      double lower = 0, upper = 0;
      for (std::size_t k = 0; k < dim; ++k) {
        const double rl = rows.lo(k)[rb0 + r], rh = rows.hi(k)[rb0 + r];
        const double cl = cols.lo(k)[cb0 + c], ch = cols.hi(k)[cb0 + c];
        const double below = std::max(std::max(rl - ch, cl - rh), 0.0);
        const double above = std::max(rh - cl, ch - rl);
        switch (norm) {
          case Norm::euclidean:
            lower += below * below;
            upper += above * above;
            break;
          case Norm::maximum:
            lower = std::max(lower, below);
            upper = std::max(upper, above);
            break;
          case Norm::manhattan:
            lower += below;
            upper += above;
            break;
        }
      }
      const std::uint64_t bit = std::uint64_t{1} << (8 * r + c);
      if (within(upper, threshold, comparison)) {
        full |= bit;
      } else if (within(lower, threshold, comparison) || std::isnan(lower)) {
        compute |= bit;
      }
    }
  }
  return plan_from_rows(compute, full, plan);
}

#if defined(RPCOVER_X86_PLANS)

namespace {

// The bounds of four block pairs at once, lane h for the pair of row box h and column box h
// (each coordinate's box ends in rl[k], rh[k] and cl[k], ch[k]): bit h of `empty` (of `full`)
// where the bound settles pair h.
template <Norm kNorm, Comparison kCmp, int kDim>
__attribute__((target("avx2"), always_inline)) inline void settle_lanes(
    const __m256d* rl, const __m256d* rh, const __m256d* cl, const __m256d* ch, std::size_t dim,
    __m256d t, unsigned& empty, unsigned& full) {
  if constexpr (kDim > 0) dim = kDim;
  const __m256d zero = _mm256_setzero_pd();
  __m256d lower = zero, upper = zero;
  for (std::size_t k = 0; k < dim; ++k) {
    const __m256d below = _mm256_max_pd(
        _mm256_max_pd(_mm256_sub_pd(rl[k], ch[k]), _mm256_sub_pd(cl[k], rh[k])), zero);
    const __m256d above = _mm256_max_pd(_mm256_sub_pd(rh[k], cl[k]), _mm256_sub_pd(ch[k], rl[k]));
    if constexpr (kNorm == Norm::euclidean) {
      lower = _mm256_add_pd(lower, _mm256_mul_pd(below, below));
      upper = _mm256_add_pd(upper, _mm256_mul_pd(above, above));
    } else if constexpr (kNorm == Norm::manhattan) {
      lower = _mm256_add_pd(lower, below);
      upper = _mm256_add_pd(upper, above);
    } else {
      lower = _mm256_max_pd(lower, below);
      upper = _mm256_max_pd(upper, above);
    }
  }
  // Ordered comparisons: a NaN bound is neither empty nor full.
  if constexpr (kCmp == Comparison::less) {
    empty = static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(lower, t, _CMP_GE_OQ)));
    full = static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(upper, t, _CMP_LT_OQ)));
  } else {
    empty = static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(lower, t, _CMP_GT_OQ)));
    full = static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(upper, t, _CMP_LE_OQ)));
  }
}

// Returns the boxes' ends of the four runs of 16 vectors from the block at `ends` (eight
// blocks, lane h for blocks 2h and 2h + 1): their least (kMax false) or greatest ends. A run
// past the end of the space takes in the zeros there: a larger box, which settles less.
template <bool kMax>
__attribute__((target("avx2"), always_inline)) inline __m256d run_ends(const double* ends) {
  const __m256d a = _mm256_loadu_pd(ends), b = _mm256_loadu_pd(ends + 4);
  // Each block against its neighbour: the ends of runs 0, 1 in lanes 0, 2 of `ma`, of runs
  // 2, 3 in those of `mb`.
  const __m256d ma = kMax ? _mm256_max_pd(a, _mm256_permute_pd(a, 0x5))
                          : _mm256_min_pd(a, _mm256_permute_pd(a, 0x5));
  const __m256d mb = kMax ? _mm256_max_pd(b, _mm256_permute_pd(b, 0x5))
                          : _mm256_min_pd(b, _mm256_permute_pd(b, 0x5));
  return _mm256_permute4x64_pd(_mm256_unpacklo_pd(ma, mb), 0xD8);
}

// The boxes of the four runs of 16 vectors of the rows and columns of a tile, per coordinate;
// the columns' ends are kept in memory, to be broadcast one run at a time.
struct TileRuns {
  __m256d row_lo[16], row_hi[16];
  alignas(32) double col_lo[16][4], col_hi[16][4];
};

template <int kDim>
__attribute__((target("avx2"), always_inline)) inline void tile_runs(const BlockBounds& rows,
                                                                     const BlockBounds& cols,
                                                                     std::size_t rb, std::size_t cb,
                                                                     std::size_t dim,
                                                                     TileRuns& runs) {
  if constexpr (kDim > 0) dim = kDim;
  for (std::size_t k = 0; k < dim; ++k) {
    runs.row_lo[k] = run_ends<false>(rows.lo(k) + rb);
    runs.row_hi[k] = run_ends<true>(rows.hi(k) + rb);
    _mm256_store_pd(runs.col_lo[k], run_ends<false>(cols.lo(k) + cb));
    _mm256_store_pd(runs.col_hi[k], run_ends<true>(cols.hi(k) + cb));
  }
}

// Column run b of the tile against its four row runs. The bound is symmetric in rows and
// columns, so the lanes give the plan's own layout: a column's bits by row.
template <Norm kNorm, Comparison kCmp, int kDim>
__attribute__((target("avx2"), always_inline)) inline void settle_column(const TileRuns& runs,
                                                                         std::size_t b,
                                                                         std::size_t dim, __m256d t,
                                                                         unsigned& empty,
                                                                         unsigned& full) {
  if constexpr (kDim > 0) dim = kDim;
  __m256d cl[16], ch[16];
  for (std::size_t k = 0; k < dim; ++k) {
    cl[k] = _mm256_set1_pd(runs.col_lo[k][b]);
    ch[k] = _mm256_set1_pd(runs.col_hi[k][b]);
  }
  settle_lanes<kNorm, kCmp, kDim>(runs.row_lo, runs.row_hi, cl, ch, dim, t, empty, full);
}

// The 2 x 2 blocks of rows rb, rb + 1 and columns cb, cb + 1: lane 2j + i for row block
// rb + i and column block cb + j.
template <Norm kNorm, Comparison kCmp, int kDim>
__attribute__((target("avx2"), always_inline)) inline void settle_square(
    const BlockBounds& rows, const BlockBounds& cols, std::size_t rb, std::size_t cb,
    std::size_t dim, __m256d t, unsigned& empty, unsigned& full) {
  if constexpr (kDim > 0) dim = kDim;
  __m256d rl[16], rh[16], cl[16], ch[16];
  for (std::size_t k = 0; k < dim; ++k) {
    // Rows (rb, rb + 1, rb, rb + 1) against columns (cb, cb, cb + 1, cb + 1).
    rl[k] = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(rows.lo(k) + rb));
    rh[k] = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(rows.hi(k) + rb));
    cl[k] = _mm256_permute4x64_pd(_mm256_castpd128_pd256(_mm_loadu_pd(cols.lo(k) + cb)), 0x50);
    ch[k] = _mm256_permute4x64_pd(_mm256_castpd128_pd256(_mm_loadu_pd(cols.hi(k) + cb)), 0x50);
  }
  settle_lanes<kNorm, kCmp, kDim>(rl, rh, cl, ch, dim, t, empty, full);
}

// Returns x (four bits) with bit b spread to bits 2b and 2b + 1, the two blocks of run b.
inline std::uint64_t pair_bits(unsigned x) {
  static constexpr std::uint8_t kPairs[16] = {0x00, 0x03, 0x0C, 0x0F, 0x30, 0x33, 0x3C, 0x3F,
                                              0xC0, 0xC3, 0xCC, 0xCF, 0xF0, 0xF3, 0xFC, 0xFF};
  return kPairs[x & 0xF];
}

// Returns the tile's own blocks in the plan's layout by columns (byte c: bit r for row block r
// of column block c).
std::uint64_t tile_valid(const TileSpan& tile) {
  const std::size_t row_blocks = tile_blocks(tile.nr), col_blocks = tile_blocks(tile.nc);
  const std::uint64_t row_mask = (std::uint64_t{1} << row_blocks) - 1;
  const std::uint64_t columns =
      col_blocks == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * col_blocks)) - 1;
  return row_mask * 0x0101010101010101ULL & columns;
}

// Writes the plan from its columns (byte c: bit r for row block r of column block c).
bool plan_from_columns(std::uint64_t compute, std::uint64_t full, TilePlan& plan) {
  static_assert(std::endian::native == std::endian::little);  // x86-64 only
  std::memcpy(plan.compute, &compute, sizeof compute);
  std::memcpy(plan.full, &full, sizeof full);
  return (compute | full) != 0;
}

// Plans the tile from runs of 16 vectors first: a pair of them settled empty or full settles
// its four block pairs without their own test, so the blocks' boxes are only compared where
// the larger boxes cannot tell. The plan is the one block pair at a time gives (a block's box
// lies in its run's box, and the bounds are monotone in the boxes), except that a tile whose
// larger boxes settle nothing is computed whole without trying its blocks: there, as in a
// plot of unrelated vectors, the smaller boxes seldom settle enough to pay for their tests.
template <Norm kNorm, Comparison kCmp, int kDim>
__attribute__((target("avx2"))) bool plan_wide(const BlockBounds& rows, const BlockBounds& cols,
                                               const TileSpan& tile, double threshold,
                                               TilePlan& plan) {
  const std::size_t rb0 = tile.i0 / kBlockSide, cb0 = tile.j0 / kBlockSide;
  const std::size_t dim = tile.rows->dimension;
  const std::size_t row_blocks = tile_blocks(tile.nr), col_blocks = tile_blocks(tile.nc);
  const std::size_t col_pairs = (col_blocks + 1) / 2;
  const unsigned valid_pairs = (1u << ((row_blocks + 1) / 2)) - 1;
  const __m256d t = _mm256_set1_pd(threshold);
  std::uint64_t compute = 0, full = 0;
  // Bit 4b + a of `undecided`: the runs a (rows) and b (columns) the boxes cannot tell.
  unsigned settled = 0, undecided = 0;
  TileRuns runs;
  tile_runs<kDim>(rows, cols, rb0, cb0, dim, runs);
  for (std::size_t b = 0; b < col_pairs; ++b) {
    unsigned e, f;
    settle_column<kNorm, kCmp, kDim>(runs, b, dim, t, e, f);
    f &= valid_pairs;
    undecided |= (~e & ~f & valid_pairs) << (4 * b);
    settled |= (e | f) & valid_pairs;
    const std::uint64_t f2 = pair_bits(f);
    full |= (f2 | (f2 << 8)) << (16 * b);
  }
  if (settled == 0) {
    for (std::size_t b = 0; b < col_pairs; ++b) {
      const std::uint64_t u2 = pair_bits(undecided >> (4 * b));
      compute |= (u2 | (u2 << 8)) << (16 * b);
    }
  } else {
    for (unsigned u = undecided; u; u &= u - 1) {
      const unsigned bit = static_cast<unsigned>(std::countr_zero(u)), a = bit % 4, b = bit / 4;
      unsigned e, f;
      settle_square<kNorm, kCmp, kDim>(rows, cols, rb0 + 2 * a, cb0 + 2 * b, dim, t, e, f);
      const unsigned c = ~e & ~f & 0xF;
      const unsigned at = 16 * b + 2 * a;
      compute |= (static_cast<std::uint64_t>(c & 3) << at) |
                 (static_cast<std::uint64_t>(c >> 2) << (at + 8));
      full |= (static_cast<std::uint64_t>(f & 3) << at) |
              (static_cast<std::uint64_t>(f >> 2) << (at + 8));
    }
  }
  const std::uint64_t valid = tile_valid(tile);
  return plan_from_columns(compute & valid, full & valid, plan);
}

// Plans every block pair of the tile from the single-precision boxes, 16 pairs per
// instruction: vector v holds column blocks 2v (lanes 0 to 7) and 2v + 1 (lanes 8 to 15)
// against row blocks 0 to 7, so that its masks are bytes 2v and 2v + 1 of the plan. The lower
// bound is rounded down at every step and the upper bound up (see plan_tile_avx512).
template <Norm kNorm, Comparison kCmp, int kDim>
__attribute__((target("avx512f,avx512dq"))) bool plan_narrow(const BlockBounds& rows,
                                                             const BlockBounds& cols,
                                                             const TileSpan& tile, double threshold,
                                                             TilePlan& plan) {
  constexpr int kDown = _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC;
  constexpr int kUp = _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC;
  const std::size_t rb0 = tile.i0 / kBlockSide, cb0 = tile.j0 / kBlockSide;
  std::size_t dim = tile.rows->dimension;
  if constexpr (kDim > 0) dim = kDim;
  const __m512 zero = _mm512_setzero_ps();
  const __m512i spread[4] = {_mm512_set_epi32(1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0),
                             _mm512_set_epi32(3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2),
                             _mm512_set_epi32(5, 5, 5, 5, 5, 5, 5, 5, 4, 4, 4, 4, 4, 4, 4, 4),
                             _mm512_set_epi32(7, 7, 7, 7, 7, 7, 7, 7, 6, 6, 6, 6, 6, 6, 6, 6)};
  __m512 lower[4] = {zero, zero, zero, zero}, upper[4] = {zero, zero, zero, zero};
  for (std::size_t k = 0; k < dim; ++k) {
    const __m512 rl = _mm512_broadcast_f32x8(_mm256_loadu_ps(rows.narrow_lo(k) + rb0));
    const __m512 rh = _mm512_broadcast_f32x8(_mm256_loadu_ps(rows.narrow_hi(k) + rb0));
    const __m512 cl8 = _mm512_castps256_ps512(_mm256_loadu_ps(cols.narrow_lo(k) + cb0));
    const __m512 ch8 = _mm512_castps256_ps512(_mm256_loadu_ps(cols.narrow_hi(k) + cb0));
    for (std::size_t v = 0; v < 4; ++v) {
      const __m512 cl = _mm512_permutexvar_ps(spread[v], cl8);
      const __m512 ch = _mm512_permutexvar_ps(spread[v], ch8);
      const __m512 below = _mm512_max_ps(
          _mm512_max_ps(_mm512_sub_round_ps(rl, ch, kDown), _mm512_sub_round_ps(cl, rh, kDown)),
          zero);
      const __m512 above =
          _mm512_max_ps(_mm512_sub_round_ps(rh, cl, kUp), _mm512_sub_round_ps(ch, rl, kUp));
      if constexpr (kNorm == Norm::euclidean) {
        lower[v] = _mm512_add_round_ps(lower[v], _mm512_mul_round_ps(below, below, kDown), kDown);
        upper[v] = _mm512_add_round_ps(upper[v], _mm512_mul_round_ps(above, above, kUp), kUp);
      } else if constexpr (kNorm == Norm::manhattan) {
        lower[v] = _mm512_add_round_ps(lower[v], below, kDown);
        upper[v] = _mm512_add_round_ps(upper[v], above, kUp);
      } else {
        lower[v] = _mm512_max_ps(lower[v], below);
        upper[v] = _mm512_max_ps(upper[v], above);
      }
    }
  }
  // Ordered comparisons: a NaN bound is neither empty nor full.
  const __m512 empty_at = _mm512_set1_ps(float_up(threshold));
  const __m512 full_at = _mm512_set1_ps(float_down(threshold));
  std::uint64_t compute = 0, full = 0;
  for (std::size_t v = 0; v < 4; ++v) {
    __mmask16 e, f;
    if constexpr (kCmp == Comparison::less) {
      e = _mm512_cmp_ps_mask(lower[v], empty_at, _CMP_GE_OQ);
      f = _mm512_cmp_ps_mask(upper[v], full_at, _CMP_LT_OQ);
    } else {
      e = _mm512_cmp_ps_mask(lower[v], empty_at, _CMP_GT_OQ);
      f = _mm512_cmp_ps_mask(upper[v], full_at, _CMP_LE_OQ);
    }
    compute |= static_cast<std::uint64_t>(static_cast<unsigned>(~e & ~f) & 0xFFFFu) << (16 * v);
    full |= static_cast<std::uint64_t>(f) << (16 * v);
  }
  const std::uint64_t valid = tile_valid(tile);
  return plan_from_columns(compute & valid, full & valid, plan);
}

// The planners by their compile-time rule, for plan_by_rule.
struct WidePlanner {
  template <Norm kNorm, Comparison kCmp, int kDim>
  static bool plan(const BlockBounds& rows, const BlockBounds& cols, const TileSpan& tile,
                   double threshold, TilePlan& out) {
    return plan_wide<kNorm, kCmp, kDim>(rows, cols, tile, threshold, out);
  }
};
struct NarrowPlanner {
  template <Norm kNorm, Comparison kCmp, int kDim>
  static bool plan(const BlockBounds& rows, const BlockBounds& cols, const TileSpan& tile,
                   double threshold, TilePlan& out) {
    return plan_narrow<kNorm, kCmp, kDim>(rows, cols, tile, threshold, out);
  }
};

// Returns Planner's plan of the tile, the norm, comparison and dimension made compile-time.
template <class Planner, Norm kNorm>
bool plan_by_comparison(const BlockBounds& rows, const BlockBounds& cols, const TileSpan& tile,
                        Comparison comparison, double threshold, TilePlan& plan) {
  return with_unrolled_dimension(tile.rows->dimension, [&]<int kDim>() {
    return comparison == Comparison::less
               ? Planner::template plan<kNorm, Comparison::less, kDim>(rows, cols, tile, threshold,
                                                                       plan)
               : Planner::template plan<kNorm, Comparison::less_equal, kDim>(rows, cols, tile,
                                                                             threshold, plan);
  });
}

template <class Planner>
bool plan_by_rule(const BlockBounds& rows, const BlockBounds& cols, const TileSpan& tile, Norm norm,
                  Comparison comparison, double threshold, TilePlan& plan) {
  switch (norm) {
    case Norm::euclidean:
      return plan_by_comparison<Planner, Norm::euclidean>(rows, cols, tile, comparison, threshold,
                                                          plan);
    case Norm::maximum:
      return plan_by_comparison<Planner, Norm::maximum>(rows, cols, tile, comparison, threshold,
                                                        plan);
    case Norm::manhattan:
      break;
  }
  return plan_by_comparison<Planner, Norm::manhattan>(rows, cols, tile, comparison, threshold,
                                                      plan);
}

}  // namespace

bool plan_tile_avx2(const BlockBounds& rows, const BlockBounds& cols, const TileSpan& tile,
                    Norm norm, Comparison comparison, double threshold, TilePlan& plan) {
  // The runs of 16 are paired blocks from a multiple of 16.
  if (tile.rows->dimension > 16 || tile.i0 % 16 != 0 || tile.j0 % 16 != 0) {
    return plan_tile_plain(rows, cols, tile, norm, comparison, threshold, plan);
  }
  return plan_by_rule<WidePlanner>(rows, cols, tile, norm, comparison, threshold, plan);
}

bool plan_tile_avx512(const BlockBounds& rows, const BlockBounds& cols, const TileSpan& tile,
                      Norm norm, Comparison comparison, double threshold, TilePlan& plan) {
  return plan_by_rule<NarrowPlanner>(rows, cols, tile, norm, comparison, threshold, plan);
}

bool plan_tile(const BlockBounds& rows, const BlockBounds& cols, const TileSpan& tile, Norm norm,
               Comparison comparison, double threshold, TilePlan& plan) {
  static const bool wide = tile_avx2_available();
  if (narrow_plan_suits(rows, cols, norm, threshold)) {
    return plan_tile_avx512(rows, cols, tile, norm, comparison, threshold, plan);
  }
  if (wide) return plan_tile_avx2(rows, cols, tile, norm, comparison, threshold, plan);
  return plan_tile_plain(rows, cols, tile, norm, comparison, threshold, plan);
}

#else

bool plan_tile_avx2(const BlockBounds& rows, const BlockBounds& cols, const TileSpan& tile,
                    Norm norm, Comparison comparison, double threshold, TilePlan& plan) {
  return plan_tile_plain(rows, cols, tile, norm, comparison, threshold, plan);
}

bool plan_tile_avx512(const BlockBounds& rows, const BlockBounds& cols, const TileSpan& tile,
                      Norm norm, Comparison comparison, double threshold, TilePlan& plan) {
  return plan_tile_plain(rows, cols, tile, norm, comparison, threshold, plan);
}

bool plan_tile(const BlockBounds& rows, const BlockBounds& cols, const TileSpan& tile, Norm norm,
               Comparison comparison, double threshold, TilePlan& plan) {
  return plan_tile_plain(rows, cols, tile, norm, comparison, threshold, plan);
}

#endif

}  // namespace rpcover::detail
