#include "phase/detail/block_bounds.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "phase/detail/unrolled_dimension.hpp"

#if defined(__x86_64__) && defined(__GNUC__)
#define RPCOVER_X86_PLANS 1
#include <immintrin.h>
#endif

namespace rpcover::detail {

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
    }
  }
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

// Four column blocks against one row block: bit h of `empty` (of `full`) for column block h.
template <Norm kNorm, Comparison kCmp, int kDim>
__attribute__((target("avx2"))) inline void settle4(const double* rl, const double* rh,
                                                    const BlockBounds& cols, std::size_t cb,
                                                    std::size_t dim, __m256d t, unsigned& empty,
                                                    unsigned& full) {
  if constexpr (kDim > 0) dim = kDim;
  const __m256d zero = _mm256_setzero_pd();
  __m256d lower = zero, upper = zero;
  for (std::size_t k = 0; k < dim; ++k) {
    const __m256d l = _mm256_set1_pd(rl[k]), h = _mm256_set1_pd(rh[k]);
    const __m256d cl = _mm256_loadu_pd(cols.lo(k) + cb), ch = _mm256_loadu_pd(cols.hi(k) + cb);
    const __m256d below =
        _mm256_max_pd(_mm256_max_pd(_mm256_sub_pd(l, ch), _mm256_sub_pd(cl, h)), zero);
    const __m256d above = _mm256_max_pd(_mm256_sub_pd(h, cl), _mm256_sub_pd(ch, l));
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

template <Norm kNorm, Comparison kCmp, int kDim>
__attribute__((target("avx2"))) bool plan_wide(const BlockBounds& rows, const BlockBounds& cols,
                                               const TileSpan& tile, double threshold,
                                               TilePlan& plan) {
  const std::size_t rb0 = tile.i0 / kBlockSide, cb0 = tile.j0 / kBlockSide;
  const std::size_t dim = tile.rows->dimension;
  const std::size_t col_blocks = tile_blocks(tile.nc);
  const std::uint64_t valid = (std::uint64_t{1} << col_blocks) - 1;
  const __m256d t = _mm256_set1_pd(threshold);
  double rl[16], rh[16];
  std::uint64_t compute = 0, full = 0;
  for (std::size_t r = 0; r < tile_blocks(tile.nr); ++r) {
    for (std::size_t k = 0; k < dim; ++k) {
      rl[k] = rows.lo(k)[rb0 + r];
      rh[k] = rows.hi(k)[rb0 + r];
    }
    unsigned e0, f0, e1 = 0xF, f1 = 0;
    settle4<kNorm, kCmp, kDim>(rl, rh, cols, cb0, dim, t, e0, f0);
    if (col_blocks > 4) settle4<kNorm, kCmp, kDim>(rl, rh, cols, cb0 + 4, dim, t, e1, f1);
    const std::uint64_t f = (f0 | (f1 << 4)) & valid;
    const std::uint64_t e = e0 | (e1 << 4);
    compute |= (~e & ~f & valid) << (8 * r);
    full |= f << (8 * r);
  }
  return plan_from_rows(compute, full, plan);
}

template <Norm kNorm, Comparison kCmp>
bool plan_by_dimension(const BlockBounds& rows, const BlockBounds& cols, const TileSpan& tile,
                       double threshold, TilePlan& plan) {
  return with_unrolled_dimension(tile.rows->dimension, [&]<int kDim>() {
    return plan_wide<kNorm, kCmp, kDim>(rows, cols, tile, threshold, plan);
  });
}

template <Norm kNorm>
bool plan_by_comparison(const BlockBounds& rows, const BlockBounds& cols, const TileSpan& tile,
                        Comparison comparison, double threshold, TilePlan& plan) {
  return comparison == Comparison::less
             ? plan_by_dimension<kNorm, Comparison::less>(rows, cols, tile, threshold, plan)
             : plan_by_dimension<kNorm, Comparison::less_equal>(rows, cols, tile, threshold, plan);
}

bool plan_avx2(const BlockBounds& rows, const BlockBounds& cols, const TileSpan& tile, Norm norm,
               Comparison comparison, double threshold, TilePlan& plan) {
  switch (norm) {
    case Norm::euclidean:
      return plan_by_comparison<Norm::euclidean>(rows, cols, tile, comparison, threshold, plan);
    case Norm::maximum:
      return plan_by_comparison<Norm::maximum>(rows, cols, tile, comparison, threshold, plan);
    case Norm::manhattan:
      break;
  }
  return plan_by_comparison<Norm::manhattan>(rows, cols, tile, comparison, threshold, plan);
}

}  // namespace

bool plan_tile(const BlockBounds& rows, const BlockBounds& cols, const TileSpan& tile, Norm norm,
               Comparison comparison, double threshold, TilePlan& plan) {
  static const bool wide = tile_avx2_available();
  if (!wide || tile.rows->dimension > 16) {
    return plan_tile_plain(rows, cols, tile, norm, comparison, threshold, plan);
  }
  return plan_avx2(rows, cols, tile, norm, comparison, threshold, plan);
}

#else

bool plan_tile(const BlockBounds& rows, const BlockBounds& cols, const TileSpan& tile, Norm norm,
               Comparison comparison, double threshold, TilePlan& plan) {
  return plan_tile_plain(rows, cols, tile, norm, comparison, threshold, plan);
}

#endif

}  // namespace rpcover::detail
