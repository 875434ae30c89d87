// The tile kernels with AVX-512: eight rows per vector, so that the eight rows of a block and
// one column are one comparison whose mask is the block's byte of the column word. The sums run
// in the order of compared_distance; this file is compiled with -ffp-contract=off, since the
// AVX-512 targets bring fused multiply-adds, which round once where compared_distance rounds
// twice.

#include <algorithm>
#include <bit>
#include <limits>

#include "phase/detail/recurrence_tile.hpp"
#include "phase/detail/recurrence_tile_wide.hpp"
#include "phase/detail/unrolled_dimension.hpp"
#include "toolbox/cpu_features.hpp"

#if defined(__x86_64__) && defined(__GNUC__)
#define RPCOVER_X86_TILES 1
#include <immintrin.h>
#define RPCOVER_AVX512 __attribute__((target("avx512f,avx512dq,avx512bw,avx512vl")))
#define RPCOVER_AVX512_INLINE \
  __attribute__((target("avx512f,avx512dq,avx512bw,avx512vl"), always_inline)) inline
#endif

namespace rpcover::detail {

#if defined(RPCOVER_X86_TILES)

namespace {

// Adds one coordinate's term to the running distance of eight rows, in the order of
// compared_distance: the first term is the distance itself (0 + t == t for t >= 0).
template <Norm kNorm>
RPCOVER_AVX512_INLINE __m512d accumulate(__m512d acc, __m512d diff, bool first) {
  if constexpr (kNorm == Norm::euclidean) {
    const __m512d t = _mm512_mul_pd(diff, diff);
    return first ? t : _mm512_add_pd(acc, t);
  } else if constexpr (kNorm == Norm::manhattan) {
    const __m512d t = _mm512_abs_pd(diff);
    return first ? t : _mm512_add_pd(acc, t);
  } else {
    const __m512d t = _mm512_abs_pd(diff);
    // Keeps acc unless acc < t, as std::max(acc, t) does, a NaN included. (The zero-masked
    // form with every lane kept: GCC 12 warns of the unmasked one's undefined source.)
    return first ? t : _mm512_maskz_max_pd(0xFF, t, acc);
  }
}

// The coordinates of rows 8r to 8r + 7 of a tile, held in registers across the columns of a
// block, and the pointers to the column coordinates, held so that the byte stores (which may
// alias anything) do not have them reloaded per cell; with kDim = 0 (a dimension not unrolled)
// nothing is held and the rows are loaded per column. In the last block of a tile of fewer than
// 64 rows only the lanes of `lanes` are read (the others are 0) and compared.
template <int kDim>
struct EightRows {
  static constexpr std::size_t kHeld = kDim > 0 ? static_cast<std::size_t>(kDim) : 1;
  __m512d x[kHeld];
  const double* cols[kHeld];
  std::size_t r;
  __mmask8 lanes;
};

template <int kDim>
RPCOVER_AVX512_INLINE EightRows<kDim> eight_rows(const TilePointers& ptr, std::size_t r,
                                                 std::size_t nr) {
  EightRows<kDim> rows;
  rows.r = r;
  rows.lanes = static_cast<__mmask8>(nr >= 8 * r + 8 ? 0xFFu : (1u << (nr - 8 * r)) - 1);
  if constexpr (kDim > 0) {
    for (std::size_t c = 0; c < rows.kHeld; ++c) {
      rows.x[c] = _mm512_maskz_loadu_pd(rows.lanes, ptr.rows[c] + 8 * r);
      rows.cols[c] = ptr.cols[c];
    }
  }
  return rows;
}

// The distances of the eight rows to column p.
template <Norm kNorm, int kDim>
RPCOVER_AVX512_INLINE __m512d eight_distances(const TilePointers& ptr, std::size_t dim,
                                              const EightRows<kDim>& rows, std::size_t p) {
  __m512d acc = _mm512_setzero_pd();
  if constexpr (kDim > 0) {
    for (std::size_t c = 0; c < rows.kHeld; ++c) {
      acc =
          accumulate<kNorm>(acc, _mm512_sub_pd(rows.x[c], _mm512_set1_pd(rows.cols[c][p])), c == 0);
    }
  } else {
    for (std::size_t c = 0; c < dim; ++c) {
      const __m512d x = _mm512_maskz_loadu_pd(rows.lanes, ptr.rows[c] + 8 * rows.r);
      acc = accumulate<kNorm>(acc, _mm512_sub_pd(x, _mm512_set1_pd(ptr.cols[c][p])), c == 0);
    }
  }
  return acc;
}

// Returns the byte of the eight cells at distances d within t, the lanes outside `lanes` 0.
template <Comparison kCmp>
RPCOVER_AVX512_INLINE unsigned compare(__m512d d, __m512d t, __mmask8 lanes) {
  return kCmp == Comparison::less ? _mm512_mask_cmp_pd_mask(lanes, d, t, _CMP_LT_OQ)
                                  : _mm512_mask_cmp_pd_mask(lanes, d, t, _CMP_LE_OQ);
}

// The bytes of the column words, byte r of word p at bytes[8 p + r] (x86-64 is little-endian):
// a block's cells are stored as one byte, not merged into the word.
inline unsigned char* word_bytes(std::uint64_t* words) {
  return reinterpret_cast<unsigned char*>(words);
}

// Writes byte r of words[p0, p0 + cols): rows 8r to 8r + 7 (8r < nr) of a tile of nr rows.
template <Norm kNorm, Comparison kCmp, int kDim>
RPCOVER_AVX512_INLINE void block_bytes(const TilePointers& ptr, std::size_t dim, std::size_t nr,
                                       std::size_t r, std::size_t p0, std::size_t cols, __m512d t,
                                       unsigned char* bytes) {
  const EightRows<kDim> rows = eight_rows<kDim>(ptr, r, nr);
  for (std::size_t p = p0; p < p0 + cols; ++p) {
    bytes[8 * p + r] = static_cast<unsigned char>(
        compare<kCmp>(eight_distances<kNorm, kDim>(ptr, dim, rows, p), t, rows.lanes));
  }
}

// The words of a tile, a row block at a time across all its columns; in a tile of fewer than 64
// rows the bytes below its last block are cleared first.
template <Norm kNorm, Comparison kCmp, int kDim>
RPCOVER_AVX512 void full_tile_words(const TilePointers& ptr, std::size_t dim, std::size_t nr,
                                    std::size_t nc, double threshold, std::uint64_t* words) {
  const __m512d t = _mm512_set1_pd(threshold);
  if (nr < kTileSide) std::fill(words, words + nc, std::uint64_t{0});
  for (std::size_t r = 0; 8 * r < nr; ++r) {
    block_bytes<kNorm, kCmp, kDim>(ptr, dim, nr, r, 0, nc, t, word_bytes(words));
  }
  for (std::size_t p = nc; p < kTileSide; ++p) words[p] = 0;
}

// The words of a full tile where only the blocks the plan marks are computed, a byte per
// computed block and column.
template <Norm kNorm, Comparison kCmp, int kDim>
RPCOVER_AVX512 void planned_words(const TilePointers& ptr, std::size_t dim, std::size_t nr,
                                  std::size_t nc, double threshold, const TilePlan& plan,
                                  std::uint64_t* words) {
  const __m512d t = _mm512_set1_pd(threshold);
  unsigned char* bytes = word_bytes(words);
  each_planned_block(plan, nr, nc, words,
                     [&](std::size_t r, std::size_t p0, std::size_t cols) RPCOVER_AVX512 {
                       block_bytes<kNorm, kCmp, kDim>(ptr, dim, nr, r, p0, cols, t, bytes);
                     });
}

// The words of every threshold at once, the distances computed only in the planned blocks
// (computed or full). The plots are nested (a cell within a threshold is within every larger
// one), so a block's thresholds are walked down from the largest, each storing the block's
// bytes, until the first that none of its cells is within. The walk is taken for the eight
// columns of the block together, their distances held in registers: one exit a block rather
// than one a column, the exits being where the branches are missed. The thresholds are compared
// from memory, so there is no bound on their count.
template <Norm kNorm, Comparison kCmp, int kDim>
RPCOVER_AVX512 std::size_t planned_nested_words(const TilePointers& ptr, std::size_t dim,
                                                std::size_t nr, std::size_t nc,
                                                std::span<const double> ascending,
                                                const std::size_t* slots, const TilePlan& plan,
                                                std::uint64_t* words) {
  const std::size_t count = ascending.size();
  std::size_t first_within = count;
  // Cleared with vector stores: a string store a threshold costs more than its 512 bytes.
  for (std::size_t k = 0; k < count; ++k) {
    std::uint64_t* out = words + kTileSide * slots[k];
    for (std::size_t g = 0; g < kTileSide / 8; ++g)
      _mm512_storeu_si512(out + 8 * g, _mm512_setzero_si512());
  }
  unsigned char* bytes = word_bytes(words);
  // Columns past the tile are NaN: within no threshold, so their bytes stay 0.
  const __m512d beyond = _mm512_set1_pd(std::numeric_limits<double>::quiet_NaN());
  const unsigned blocks = (1u << ((nr + 7) / 8)) - 1;
  for (std::size_t cb = 0; 8 * cb < nc; ++cb) {
    const std::size_t p0 = 8 * cb, cols = std::min<std::size_t>(8, nc - p0);
    for (unsigned c = (plan.compute[cb] | plan.full[cb]) & blocks; c; c &= c - 1) {
      const EightRows<kDim> rows =
          eight_rows<kDim>(ptr, static_cast<std::size_t>(std::countr_zero(c)), nr);
      __m512d d[8];
      for (std::size_t q = 0; q < 8; ++q) {
        d[q] = q < cols ? eight_distances<kNorm, kDim>(ptr, dim, rows, p0 + q) : beyond;
      }
      std::size_t k = count;
      for (; k > 0; --k) {
        const __m512d t = _mm512_set1_pd(ascending[k - 1]);
        unsigned char* out = bytes + 8 * (kTileSide * slots[k - 1] + p0) + rows.r;
        unsigned any = 0;
        for (std::size_t q = 0; q < 8; ++q) {
          const unsigned m = compare<kCmp>(d[q], t, rows.lanes);
          out[8 * q] = static_cast<unsigned char>(m);
          any |= m;
        }
        if (any == 0) break;
      }
      first_within = std::min(first_within, k);
    }
  }
  return first_within;
}

// The compared distances of a tile, a row block at a time: eight rows to a store (the entries
// of rows >= nr left as they are).
template <Norm kNorm, int kDim>
RPCOVER_AVX512 void full_tile_distances(const TilePointers& ptr, std::size_t dim, std::size_t nr,
                                        std::size_t nc, double* distances) {
  for (std::size_t r = 0; 8 * r < nr; ++r) {
    const EightRows<kDim> rows = eight_rows<kDim>(ptr, r, nr);
    for (std::size_t p = 0; p < nc; ++p) {
      _mm512_mask_storeu_pd(distances + p * kTileSide + 8 * r, rows.lanes,
                            eight_distances<kNorm, kDim>(ptr, dim, rows, p));
    }
  }
}

// Calls body.template operator()<kNorm, kDim>() for the tile's norm and (unrolled) dimension.
template <class Body>
decltype(auto) with_norm_and_dimension(Norm norm, std::size_t dim, Body&& body) {
  const auto by_dimension = [&]<Norm kNorm>() -> decltype(auto) {
    return with_unrolled_dimension(
        dim, [&]<int kDim>() -> decltype(auto) { return body.template operator()<kNorm, kDim>(); });
  };
  switch (norm) {
    case Norm::euclidean:
      return by_dimension.template operator()<Norm::euclidean>();
    case Norm::maximum:
      return by_dimension.template operator()<Norm::maximum>();
    case Norm::manhattan:
      break;
  }
  return by_dimension.template operator()<Norm::manhattan>();
}

// Calls body.template operator()<kNorm, kCmp, kDim>() for the tile's norm, comparison and
// (unrolled) dimension.
template <class Body>
decltype(auto) with_instance(Norm norm, Comparison comparison, std::size_t dim, Body&& body) {
  return with_norm_and_dimension(norm, dim, [&]<Norm kNorm, int kDim>() -> decltype(auto) {
    return comparison == Comparison::less
               ? body.template operator()<kNorm, Comparison::less, kDim>()
               : body.template operator()<kNorm, Comparison::less_equal, kDim>();
  });
}

}  // namespace

void recurrence_tile_avx512(const TileSpan& tile, Norm norm, Comparison comparison,
                            double threshold, std::uint64_t* words) {
  TilePointers ptr;
  if (!vector_tile(tile, ptr))
    return recurrence_tile_plain(tile, norm, comparison, threshold, words);
  const std::size_t dim = tile.rows->dimension;
  with_instance(norm, comparison, dim, [&]<Norm kNorm, Comparison kCmp, int kDim>() {
    full_tile_words<kNorm, kCmp, kDim>(ptr, dim, tile.nr, tile.nc, threshold, words);
  });
}

void planned_tile_avx512(const TileSpan& tile, Norm norm, Comparison comparison, double threshold,
                         const TilePlan& plan, std::uint64_t* words) {
  TilePointers ptr;
  if (!vector_tile(tile, ptr)) {
    return planned_tile_plain(tile, norm, comparison, threshold, plan, words);
  }
  const std::size_t dim = tile.rows->dimension;
  with_instance(norm, comparison, dim, [&]<Norm kNorm, Comparison kCmp, int kDim>() {
    planned_words<kNorm, kCmp, kDim>(ptr, dim, tile.nr, tile.nc, threshold, plan, words);
  });
}

void distance_tile_avx512(const TileSpan& tile, Norm norm, double* distances) {
  TilePointers ptr;
  if (!vector_tile(tile, ptr)) return distance_tile_plain(tile, norm, distances);
  const std::size_t dim = tile.rows->dimension;
  with_norm_and_dimension(norm, dim, [&]<Norm kNorm, int kDim>() {
    full_tile_distances<kNorm, kDim>(ptr, dim, tile.nr, tile.nc, distances);
  });
}

std::size_t planned_thresholds_avx512(const TileSpan& tile, Norm norm, Comparison comparison,
                                      std::span<const double> ascending, const std::size_t* slots,
                                      const TilePlan& plan, std::uint64_t* words) {
  TilePointers ptr;
  if (ascending.empty() || !vector_tile(tile, ptr)) {
    return planned_thresholds_plain(tile, norm, comparison, ascending, slots, plan, words);
  }
  const std::size_t dim = tile.rows->dimension;
  return with_instance(norm, comparison, dim, [&]<Norm kNorm, Comparison kCmp, int kDim>() {
    return planned_nested_words<kNorm, kCmp, kDim>(ptr, dim, tile.nr, tile.nc, ascending, slots,
                                                   plan, words);
  });
}

bool tile_avx512_available() { return cpu_has_avx512(); }

#else

void recurrence_tile_avx512(const TileSpan& tile, Norm norm, Comparison comparison,
                            double threshold, std::uint64_t* words) {
  recurrence_tile_plain(tile, norm, comparison, threshold, words);
}

void planned_tile_avx512(const TileSpan& tile, Norm norm, Comparison comparison, double threshold,
                         const TilePlan& plan, std::uint64_t* words) {
  planned_tile_plain(tile, norm, comparison, threshold, plan, words);
}

void distance_tile_avx512(const TileSpan& tile, Norm norm, double* distances) {
  distance_tile_plain(tile, norm, distances);
}

std::size_t planned_thresholds_avx512(const TileSpan& tile, Norm norm, Comparison comparison,
                                      std::span<const double> ascending, const std::size_t* slots,
                                      const TilePlan& plan, std::uint64_t* words) {
  return planned_thresholds_plain(tile, norm, comparison, ascending, slots, plan, words);
}

bool tile_avx512_available() { return false; }

#endif

}  // namespace rpcover::detail
