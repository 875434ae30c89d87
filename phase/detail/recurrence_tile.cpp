/*
 * Turns a tile of up to 64 x 64 cells into one 64-bit word per column, bit b standing for row b.
 * The words come straight from coordinates, from a stored tile of distances, or for several
 * ascending thresholds at once, and a plan can limit the work to blocks of 8 x 8 cells. The plain
 * functions go cell by cell and take tiles of any size up to 64; the AVX2 ones need all 64 rows
 * and hand other tiles to the plain ones. Their dispatchers turn norm, comparison and dimension
 * into template arguments before the loops start. The functions at the end pick a kernel for the
 * processor once and keep it.
 */
#include "phase/detail/recurrence_tile.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "phase/detail/recurrence_tile_wide.hpp"
#include "phase/detail/unrolled_dimension.hpp"
#include "toolbox/cpu_features.hpp"

#if defined(__x86_64__) && defined(__GNUC__)
// The vector code relies on per-function target attributes, so AVX2 instructions stay inside the
// functions that name them and the rest of the file still runs on older processors. Without this
// macro the same names are defined further down as calls to the plain functions.
#define RPCOVER_X86_TILES 1
#include <immintrin.h>
#endif

namespace rpcover::detail {

// Writes all 64 words whatever the tile's size: columns from nc on are zero, and so are the bits
// from nr on, so a caller may read the whole array.
void recurrence_tile_plain(const TileSpan& tile, Norm norm, Comparison comparison, double threshold,
                           std::uint64_t* words) {
  for (std::size_t p = 0; p < kTileSide; ++p) {
    std::uint64_t word = 0;
    if (p < tile.nc) {
      for (std::size_t b = 0; b < tile.nr; ++b) {
        const double d = compared_distance(*tile.rows, tile.i0 + b, *tile.cols, tile.j0 + p, norm);
        // The cast comes before the shift because b reaches 63, beyond what a bool promoted to int
        // can be shifted by.
        word |= static_cast<std::uint64_t>(within(d, threshold, comparison)) << b;
      }
    }
    words[p] = word;
  }
}

void planned_tile_plain(const TileSpan& tile, Norm norm, Comparison comparison, double threshold,
                        const TilePlan& plan, std::uint64_t* words) {
  // Shifting a 64-bit value by 64 is undefined, so a full tile gets its mask separately. For nr =
  // 12 the mask is 0xFFF.
  const std::uint64_t rows = tile.nr >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << tile.nr) - 1;
  for (std::size_t p = 0; p < kTileSide; ++p) {
    std::uint64_t word = 0;
    if (p < tile.nc) {
      // Full blocks are set as whole bytes without a distance, which can reach past the last row:
      // with nr = 12, a full second block sets bits 8 to 15, and the mask at the end keeps 8 to
      // 11.
      word = full_block_rows(plan, p / 8);
      // Each set bit of compute is one block of eight rows, and c &= c - 1 drops the lowest. A
      // byte of 0b101 visits rows 0 to 7 and then 16 to 23.
      for (unsigned c = plan.compute[p / 8]; c; c &= c - 1) {
        const std::size_t first = 8 * static_cast<std::size_t>(std::countr_zero(c));
        for (std::size_t b = first; b < std::min(first + 8, tile.nr); ++b) {
          const double d =
              compared_distance(*tile.rows, tile.i0 + b, *tile.cols, tile.j0 + p, norm);
          word |= static_cast<std::uint64_t>(within(d, threshold, comparison)) << b;
        }
      }
    }
    words[p] = word & rows;
  }
}

// The stride between columns is kTileSide even for a short tile, so that the threshold functions
// can find row b of column p without knowing nr. Entries outside the nr x nc cells are not
// written.
void distance_tile_plain(const TileSpan& tile, Norm norm, double* distances) {
  for (std::size_t p = 0; p < tile.nc; ++p) {
    for (std::size_t b = 0; b < tile.nr; ++b) {
      distances[p * kTileSide + b] =
          compared_distance(*tile.rows, tile.i0 + b, *tile.cols, tile.j0 + p, norm);
    }
  }
}

void threshold_tile_plain(const double* distances, std::size_t nr, std::size_t nc,
                          Comparison comparison, double threshold, std::uint64_t* words) {
  for (std::size_t p = 0; p < kTileSide; ++p) {
    std::uint64_t word = 0;
    if (p < nc) {
      for (std::size_t b = 0; b < nr; ++b) {
        word |=
            static_cast<std::uint64_t>(within(distances[p * kTileSide + b], threshold, comparison))
            << b;
      }
    }
    words[p] = word;
  }
}

// Thresholds each tile of distances once per value and puts the words of ascending[k] at slot
// slots[k], so the caller's own order of thresholds need not be ascending.
std::size_t thresholds_tile_plain(const double* distances, std::size_t nr, std::size_t nc,
                                  Comparison comparison, std::span<const double> ascending,
                                  const std::size_t* slots, std::uint64_t* words) {
  std::size_t empty = 0;
  bool leading = true;
  for (std::size_t k = 0; k < ascending.size(); ++k) {
    std::uint64_t* out = words + kTileSide * slots[k];
    threshold_tile_plain(distances, nr, nc, comparison, ascending[k], out);
    std::uint64_t any = 0;
    for (std::size_t p = 0; p < kTileSide; ++p) any |= out[p];
    // Only the run of empty plots from the smallest threshold counts. With thresholds 1, 2, 3 and
    // a least distance of 1.5, the first plot alone is empty and the result is 1.
    leading = leading && any == 0;
    if (leading) ++empty;
  }
  return empty;
}

// Gives the same kind of count as thresholds_tile_plain, here as the lowest index of a threshold
// that some measured cell is within. It stays at ascending.size() when no cell is within the
// largest, or when the plan marks no block.
std::size_t planned_thresholds_plain(const TileSpan& tile, Norm norm, Comparison comparison,
                                     std::span<const double> ascending, const std::size_t* slots,
                                     const TilePlan& plan, std::uint64_t* words) {
  const std::size_t count = ascending.size();
  std::size_t first_within = count;
  for (std::size_t k = 0; k < count; ++k) {
    // The loop below only ORs bits in, so every slot has to start clear, including the columns
    // past nc.
    for (std::size_t p = 0; p < kTileSide; ++p) words[kTileSide * slots[k] + p] = 0;
  }
  for (std::size_t p = 0; p < tile.nc; ++p) {
    // Full blocks are measured as well: one mark cannot say which of several thresholds a cell is
    // within. A caller that wants them skipped must clear those marks first, as
    // corridor_tile_words does.
    for (unsigned c = plan.compute[p / 8] | plan.full[p / 8]; c; c &= c - 1) {
      const std::size_t first = 8 * static_cast<std::size_t>(std::countr_zero(c));
      for (std::size_t b = first; b < std::min(first + 8, tile.nr); ++b) {
        const double d = compared_distance(*tile.rows, tile.i0 + b, *tile.cols, tile.j0 + p, norm);
        // The first threshold the cell is within, and every larger one.
        std::size_t k = 0;
        while (k < count && !within(d, ascending[k], comparison)) ++k;
        // With thresholds 1, 2, 4 and d = 3, k stops at 2 and only the plot of 4 gets the bit. A
        // cell beyond them all leaves k = count and changes nothing.
        first_within = std::min(first_within, k);
        for (; k < count; ++k) words[kTileSide * slots[k] + p] |= std::uint64_t{1} << b;
      }
    }
  }
  return first_within;
}

#if defined(RPCOVER_X86_TILES)

namespace {

// Adds one coordinate's term to the running distance of four rows, in the order of
// compared_distance: the first term is the distance itself (0 + t == t for t >= 0).
template <Norm kNorm>
__attribute__((target("avx2"))) inline __m256d accumulate(__m256d acc, __m256d diff, bool first) {
  // ANDing with this mask clears the sign bit of each double, which is its absolute value without
  // a branch.
  const __m256d abs_mask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
  if constexpr (kNorm == Norm::euclidean) {
    const __m256d t = _mm256_mul_pd(diff, diff);
    // The product and the sum are separate steps, each rounded. A fused multiply-add would round
    // once and could move a cell at the edge of the threshold to the other side.
    return first ? t : _mm256_add_pd(acc, t);
  } else if constexpr (kNorm == Norm::manhattan) {
    const __m256d t = _mm256_and_pd(diff, abs_mask);
    return first ? t : _mm256_add_pd(acc, t);
  } else {
    const __m256d t = _mm256_and_pd(diff, abs_mask);
    // std::max(acc, t) keeps acc unless acc < t; the values are never NaN here.
    return first ? t : _mm256_max_pd(t, acc);
  }
}

// The distances of rows 4g to 4g + 3 of a full tile to column p.
template <Norm kNorm, int kDim>
__attribute__((target("avx2"))) inline __m256d group_distance(const TilePointers& ptr,
                                                              std::size_t dim, std::size_t p,
                                                              std::size_t g) {
  // A positive kDim makes the loop count a compile-time constant that the compiler can unroll;
  // kDim = 0 falls back to the run-time dimension.
  const std::size_t d = kDim > 0 ? static_cast<std::size_t>(kDim) : dim;
  __m256d acc = _mm256_setzero_pd();
  for (std::size_t c = 0; c < d; ++c) {
    const __m256d diff =
        _mm256_sub_pd(_mm256_loadu_pd(ptr.rows[c] + 4 * g), _mm256_set1_pd(ptr.cols[c][p]));
    acc = accumulate<kNorm>(acc, diff, c == 0);
  }
  return acc;
}

// The distances of the 64 rows of a full tile to column p, four rows per vector.
template <Norm kNorm, int kDim>
__attribute__((target("avx2"))) inline void column_distances(const TilePointers& ptr,
                                                             std::size_t dim, std::size_t p,
                                                             __m256d* out) {
  for (std::size_t g = 0; g < 16; ++g) out[g] = group_distance<kNorm, kDim>(ptr, dim, p, g);
}

// Bit i of the result is lane i, so the bits are in row order: distances 1, 5, 2, 9 against 2 give
// 0b0101 with less_equal and 0b0001 with less. The comparisons are ordered ones, so a NaN on
// either side gives 0.
template <Comparison kCmp>
__attribute__((target("avx2"))) inline unsigned compare4(__m256d d, __m256d t) {
  const __m256d m =
      kCmp == Comparison::less ? _mm256_cmp_pd(d, t, _CMP_LT_OQ) : _mm256_cmp_pd(d, t, _CMP_LE_OQ);
  return static_cast<unsigned>(_mm256_movemask_pd(m));
}

// Computes a whole column of distances before comparing any of it, and builds the word in a local
// so that memory is written once per column.
template <Norm kNorm, Comparison kCmp, int kDim>
__attribute__((target("avx2"))) void full_tile_words(const TilePointers& ptr, std::size_t dim,
                                                     std::size_t nc, double threshold,
                                                     std::uint64_t* words) {
  const __m256d t = _mm256_set1_pd(threshold);
  for (std::size_t p = 0; p < nc; ++p) {
    __m256d d[16];
    column_distances<kNorm, kDim>(ptr, dim, p, d);
    std::uint64_t word = 0;
    for (std::size_t g = 0; g < 16; ++g) {
      // Group g owns bits 4g to 4g + 3; the cast to 64 bits is needed because the shift reaches
      // 60.
      word |= static_cast<std::uint64_t>(compare4<kCmp>(d[g], t)) << (4 * g);
    }
    words[p] = word;
  }
  // A full tile has 64 rows but may have fewer columns, so the words of the absent ones are
  // cleared here.
  for (std::size_t p = nc; p < kTileSide; ++p) words[p] = 0;
}

// The coordinates of rows 8r to 8r + 7 of a full tile, held in registers across the columns
// of a block so that a cell costs its arithmetic and hardly a load; with kDim = 0 (a dimension
// not unrolled) nothing is held and the rows are loaded per column.
template <int kDim>
struct BlockRows {
  // C++ has no arrays of length zero, so the case kDim = 0 keeps one element that is neither
  // filled nor read.
  static constexpr std::size_t kHeld = kDim > 0 ? static_cast<std::size_t>(kDim) : 1;
  __m256d low[kHeld], high[kHeld];
  std::size_t r;
};

// Forced inline, like block_distances, so that the vectors can stay in registers instead of
// passing through memory at a call. For kDim = 0 only r is set, and block_distances then loads
// from the tile itself.
template <int kDim>
__attribute__((target("avx2"), always_inline)) inline BlockRows<kDim> block_rows_of(
    const TilePointers& ptr, std::size_t r) {
  BlockRows<kDim> rows;
  rows.r = r;
  if constexpr (kDim > 0) {
    for (std::size_t c = 0; c < rows.kHeld; ++c) {
      rows.low[c] = _mm256_loadu_pd(ptr.rows[c] + 8 * r);
      rows.high[c] = _mm256_loadu_pd(ptr.rows[c] + 8 * r + 4);
    }
  }
  return rows;
}

// The distances of the block's rows to column p: rows 8r to 8r + 3 in `a`, the rest in `b`.
template <Norm kNorm, int kDim>
__attribute__((target("avx2"), always_inline)) inline void block_distances(
    const TilePointers& ptr, std::size_t dim, const BlockRows<kDim>& rows, std::size_t p,
    __m256d& a, __m256d& b) {
  if constexpr (kDim > 0) {
    a = b = _mm256_setzero_pd();
    for (std::size_t c = 0; c < rows.kHeld; ++c) {
      // One column value is broadcast once and serves both halves of the block, so eight cells
      // share a single load of it per coordinate.
      const __m256d y = _mm256_set1_pd(ptr.cols[c][p]);
      a = accumulate<kNorm>(a, _mm256_sub_pd(rows.low[c], y), c == 0);
      b = accumulate<kNorm>(b, _mm256_sub_pd(rows.high[c], y), c == 0);
    }
  } else {
    // A block of eight rows is two groups of four: r = 3 gives groups 6 and 7, that is rows 24 to
    // 31.
    a = group_distance<kNorm, 0>(ptr, dim, p, 2 * rows.r);
    b = group_distance<kNorm, 0>(ptr, dim, p, 2 * rows.r + 1);
  }
}

// Returns the byte of the eight cells at distances a (low four) and b within t.
template <Comparison kCmp>
__attribute__((target("avx2"), always_inline)) inline unsigned compare8(__m256d a, __m256d b,
                                                                        __m256d t) {
  // Bits 0 to 3 are the rows in a and bits 4 to 7 those in b, the order in which the byte goes
  // into a column word.
  return compare4<kCmp>(a, t) | (compare4<kCmp>(b, t) << 4);
}

// ORs into words[p0 .. p0 + cols) the cells of rows 8r to 8r + 7 of a full tile (byte r of
// each word).
template <Norm kNorm, Comparison kCmp, int kDim>
__attribute__((target("avx2"))) inline void block_words(const TilePointers& ptr, std::size_t dim,
                                                        std::size_t r, std::size_t p0,
                                                        std::size_t cols, __m256d t,
                                                        std::uint64_t* words) {
  // The rows are loaded once per block and reused for up to eight columns, which is the gain over
  // going column by column.
  const BlockRows<kDim> rows = block_rows_of<kDim>(ptr, r);
  for (std::size_t q = 0; q < cols; ++q) {
    __m256d a, b;
    block_distances<kNorm, kDim>(ptr, dim, rows, p0 + q, a, b);
    // This only adds bits, so the word must already hold zero or settled cells in this byte when
    // the block is reached.
    words[p0 + q] |= static_cast<std::uint64_t>(compare8<kCmp>(a, b, t)) << (8 * r);
  }
}

// The words of a full tile where only the blocks the plan marks are computed.
template <Norm kNorm, Comparison kCmp, int kDim>
__attribute__((target("avx2"))) void planned_words(const TilePointers& ptr, std::size_t dim,
                                                   std::size_t nc, double threshold,
                                                   const TilePlan& plan, std::uint64_t* words) {
  const __m256d t = _mm256_set1_pd(threshold);
  // The lambda is a function of its own and therefore names the AVX2 target itself. It handles one
  // call per piece of computed blocks and relies on the words being set up before it ORs into
  // them.
  each_planned_block(
      plan, kTileSide, nc,
      words, [&](std::size_t r, std::size_t p0, std::size_t cols) __attribute__((target("avx2"))) {
        block_words<kNorm, kCmp, kDim>(ptr, dim, r, p0, cols, t, words);
      });
}

// Turns the run-time dimension into a template argument. dim is still passed along because an
// instantiation with kDim = 0 needs it for its loop.
template <Norm kNorm, Comparison kCmp>
void planned_by_dimension(const TilePointers& ptr, std::size_t dim, std::size_t nc,
                          double threshold, const TilePlan& plan, std::uint64_t* words) {
  with_unrolled_dimension(dim, [&]<int kDim>() {
    planned_words<kNorm, kCmp, kDim>(ptr, dim, nc, threshold, plan, words);
  });
}

template <Norm kNorm>
void planned_by_comparison(const TilePointers& ptr, std::size_t dim, std::size_t nc,
                           Comparison comparison, double threshold, const TilePlan& plan,
                           std::uint64_t* words) {
  // Choosing the comparison here keeps the test out of the loops over cells.
  if (comparison == Comparison::less) {
    planned_by_dimension<kNorm, Comparison::less>(ptr, dim, nc, threshold, plan, words);
  } else {
    planned_by_dimension<kNorm, Comparison::less_equal>(ptr, dim, nc, threshold, plan, words);
  }
}

template <Norm kNorm, int kDim>
__attribute__((target("avx2"))) void distances_of_dimension(const TilePointers& ptr,
                                                            std::size_t dim, std::size_t nc,
                                                            double* distances) {
  for (std::size_t p = 0; p < nc; ++p) {
    __m256d d[16];
    column_distances<kNorm, kDim>(ptr, dim, p, d);
    // Uses the layout of distance_tile_plain, so either one can feed the threshold functions. The
    // stores are unaligned and ask nothing of the buffer's alignment.
    for (std::size_t g = 0; g < 16; ++g) _mm256_storeu_pd(distances + p * kTileSide + 4 * g, d[g]);
  }
}

// The usual small dimensions get their own unrolled loops, as for the words.
template <Norm kNorm>
void full_tile_distances(const TilePointers& ptr, std::size_t dim, std::size_t nc,
                         double* distances) {
  // Dimensions 1 to 4 get a fixed loop count; any other passes 0 and loops over dim, with the same
  // operations in the same order.
  switch (dim) {
    case 1:
      return distances_of_dimension<kNorm, 1>(ptr, dim, nc, distances);
    case 2:
      return distances_of_dimension<kNorm, 2>(ptr, dim, nc, distances);
    case 3:
      return distances_of_dimension<kNorm, 3>(ptr, dim, nc, distances);
    case 4:
      return distances_of_dimension<kNorm, 4>(ptr, dim, nc, distances);
    default:
      return distances_of_dimension<kNorm, 0>(ptr, dim, nc, distances);
  }
}

// The unplanned counterpart of planned_by_dimension, with the cases written out: a dimension of 3
// runs the instantiation with kDim = 3, one of 5 the general loop.
template <Norm kNorm, Comparison kCmp>
void words_by_dimension(const TilePointers& ptr, std::size_t dim, std::size_t nc, double threshold,
                        std::uint64_t* words) {
  switch (dim) {
    case 1:
      return full_tile_words<kNorm, kCmp, 1>(ptr, dim, nc, threshold, words);
    case 2:
      return full_tile_words<kNorm, kCmp, 2>(ptr, dim, nc, threshold, words);
    case 3:
      return full_tile_words<kNorm, kCmp, 3>(ptr, dim, nc, threshold, words);
    case 4:
      return full_tile_words<kNorm, kCmp, 4>(ptr, dim, nc, threshold, words);
    default:
      return full_tile_words<kNorm, kCmp, 0>(ptr, dim, nc, threshold, words);
  }
}

template <Norm kNorm>
void words_by_comparison(const TilePointers& ptr, std::size_t dim, std::size_t nc,
                         Comparison comparison, double threshold, std::uint64_t* words) {
  if (comparison == Comparison::less) {
    words_by_dimension<kNorm, Comparison::less>(ptr, dim, nc, threshold, words);
  } else {
    words_by_dimension<kNorm, Comparison::less_equal>(ptr, dim, nc, threshold, words);
  }
}

}  // namespace

void recurrence_tile_avx2(const TileSpan& tile, Norm norm, Comparison comparison, double threshold,
                          std::uint64_t* words) {
  TilePointers ptr;
  // wide_tile fills ptr and tells whether the vector loops may run. They load rows in fours up to
  // row 63 without looking at nr, so a refused tile goes cell by cell.
  if (!wide_tile(tile, ptr)) return recurrence_tile_plain(tile, norm, comparison, threshold, words);
  const std::size_t dim = tile.rows->dimension;
  switch (norm) {
    case Norm::euclidean:
      return words_by_comparison<Norm::euclidean>(ptr, dim, tile.nc, comparison, threshold, words);
    case Norm::maximum:
      return words_by_comparison<Norm::maximum>(ptr, dim, tile.nc, comparison, threshold, words);
    case Norm::manhattan:
      return words_by_comparison<Norm::manhattan>(ptr, dim, tile.nc, comparison, threshold, words);
  }
}

// Follows recurrence_tile_avx2 but passes the plan down. The fallback honours the same plan, so
// blocks it leaves unmarked stay clear on either path.
void planned_tile_avx2(const TileSpan& tile, Norm norm, Comparison comparison, double threshold,
                       const TilePlan& plan, std::uint64_t* words) {
  TilePointers ptr;
  if (!wide_tile(tile, ptr)) {
    return planned_tile_plain(tile, norm, comparison, threshold, plan, words);
  }
  const std::size_t dim = tile.rows->dimension;
  switch (norm) {
    case Norm::euclidean:
      return planned_by_comparison<Norm::euclidean>(ptr, dim, tile.nc, comparison, threshold, plan,
                                                    words);
    case Norm::maximum:
      return planned_by_comparison<Norm::maximum>(ptr, dim, tile.nc, comparison, threshold, plan,
                                                  words);
    case Norm::manhattan:
      return planned_by_comparison<Norm::manhattan>(ptr, dim, tile.nc, comparison, threshold, plan,
                                                    words);
  }
}

// The norm must be the one the thresholds were prepared for, since the stored values are in
// compared form and carry no record of it.
void distance_tile_avx2(const TileSpan& tile, Norm norm, double* distances) {
  TilePointers ptr;
  if (!wide_tile(tile, ptr)) return distance_tile_plain(tile, norm, distances);
  const std::size_t dim = tile.rows->dimension;
  switch (norm) {
    case Norm::euclidean:
      return full_tile_distances<Norm::euclidean>(ptr, dim, tile.nc, distances);
    case Norm::maximum:
      return full_tile_distances<Norm::maximum>(ptr, dim, tile.nc, distances);
    case Norm::manhattan:
      return full_tile_distances<Norm::manhattan>(ptr, dim, tile.nc, distances);
  }
}

namespace {

// Compares stored distances only, so it depends on neither norm nor dimension, which were settled
// when the tile was filled. It reads all 64 rows of each column.
template <Comparison kCmp>
__attribute__((target("avx2"))) void threshold_words(const double* distances, std::size_t nc,
                                                     double threshold, std::uint64_t* words) {
  const __m256d t = _mm256_set1_pd(threshold);
  for (std::size_t p = 0; p < nc; ++p) {
    std::uint64_t word = 0;
    for (std::size_t g = 0; g < 16; ++g) {
      const __m256d d = _mm256_loadu_pd(distances + p * kTileSide + 4 * g);
      word |= static_cast<std::uint64_t>(compare4<kCmp>(d, t)) << (4 * g);
    }
    words[p] = word;
  }
  for (std::size_t p = nc; p < kTileSide; ++p) words[p] = 0;
}

}  // namespace

namespace {

// Adds rows 4g to 4g + 3 of column p, at distances d, to the words of every threshold. The
// plots are nested (a cell within a threshold is within every larger one), so four cells
// outside the largest threshold, most of them far from the main diagonal, take one
// comparison for all; the others walk up the thresholds until the four are within.
template <Comparison kCmp>
__attribute__((target("avx2"))) inline void nested_group(__m256d d, std::size_t p, std::size_t g,
                                                         std::span<const double> ascending,
                                                         const std::size_t* slots,
                                                         std::uint64_t* words,
                                                         std::size_t& first_within) {
  const std::size_t count = ascending.size();
  // Needs at least one threshold, as count - 1 would wrap for none; the callers send an empty list
  // to the plain functions.
  if (compare4<kCmp>(d, _mm256_set1_pd(ascending[count - 1])) == 0) return;
  for (std::size_t k = 0; k < count; ++k) {
    const unsigned m = compare4<kCmp>(d, _mm256_set1_pd(ascending[k]));
    if (m == 0) continue;
    // Reached only with at least one cell within ascending[k], so k is a true lower index for the
    // tile and not just a candidate.
    first_within = std::min(first_within, k);
    // Suppose the distances are 1, 1, 3, 3 and the thresholds 2, 4, 8. At 2 the mask is 0b0011 and
    // the walk goes on; at 4 it is 0xF, so the plots of 4 and 8 are both set and 8 needs no
    // further comparison.
    if (m != 0xF) {
      words[kTileSide * slots[k] + p] |= static_cast<std::uint64_t>(m) << (4 * g);
      continue;
    }
    for (std::size_t r = k; r < count; ++r) {
      words[kTileSide * slots[r] + p] |= std::uint64_t{0xF} << (4 * g);
    }
    return;
  }
}

// The words of every threshold at once from a tile of distances.
template <Comparison kCmp>
__attribute__((target("avx2"))) std::size_t nested_words(const double* distances, std::size_t nc,
                                                         std::span<const double> ascending,
                                                         const std::size_t* slots,
                                                         std::uint64_t* words) {
  std::size_t first_within = ascending.size();
  // nested_group adds bits and returns early for distant cells, so nothing else would reset old
  // words in these slots.
  clear_threshold_words(ascending.size(), slots, words);
  for (std::size_t p = 0; p < nc; ++p) {
    for (std::size_t g = 0; g < 16; ++g) {
      const __m256d d = _mm256_loadu_pd(distances + p * kTileSide + 4 * g);
      nested_group<kCmp>(d, p, g, ascending, slots, words, first_within);
    }
  }
  return first_within;
}

// The words of every threshold at once, the distances computed only in the planned blocks,
// a block at a time as in planned_words. The plots are nested (a cell within a threshold is
// within every larger one), so the thresholds of eight cells are walked down from the largest
// and the walk ends at the first the cells are all beyond: most computed cells lie beyond the
// largest, or within only the larger ones (the share within grows with the threshold).
template <Norm kNorm, Comparison kCmp, int kDim>
__attribute__((target("avx2"))) std::size_t planned_nested_words(
    const TilePointers& ptr, std::size_t dim, std::size_t nc, std::span<const double> ascending,
    const std::size_t* slots, const TilePlan& plan, std::uint64_t* words) {
  // The count of thresholds decides the path: up to 64 are broadcast in advance and compared per
  // eight cells, more are handled by nested_group per four. Both give the same words and the same
  // return value.
  const std::size_t count = ascending.size();
  std::size_t first_within = count;
  clear_threshold_words(count, slots, words);
  __m256d t[64];
  std::uint64_t* out[64];
  // The bound keeps a longer list from running past the two arrays. Entries beyond count stay
  // unset and are never read.
  for (std::size_t k = 0; k < std::min<std::size_t>(count, 64); ++k) {
    t[k] = _mm256_set1_pd(ascending[k]);
    out[k] = words + kTileSide * slots[k];
  }
  if (count > 64) {
    // More thresholds than held: the walk over every threshold, per group of four.
    for (std::size_t p = 0; p < nc; ++p) {
      for (unsigned c = plan.compute[p / 8] | plan.full[p / 8]; c; c &= c - 1) {
        // Row block r of the plan covers groups 2r and 2r + 1, since a group has four rows and a
        // block eight.
        const std::size_t g = 2 * static_cast<std::size_t>(std::countr_zero(c));
        for (std::size_t h = g; h < g + 2; ++h) {
          nested_group<kCmp>(group_distance<kNorm, kDim>(ptr, dim, p, h), p, h, ascending, slots,
                             words, first_within);
        }
      }
    }
    return first_within;
  }
  for (std::size_t cb = 0; 8 * cb < nc; ++cb) {
    // The last column block may be narrow: nc = 20 gives widths 8, 8 and 4.
    const std::size_t p0 = 8 * cb, cols = std::min<std::size_t>(8, nc - p0);
    // Full blocks are measured along with the computed ones, as in planned_thresholds_plain, so
    // both versions agree for a given plan.
    for (unsigned c = plan.compute[cb] | plan.full[cb]; c; c &= c - 1) {
      const BlockRows<kDim> rows =
          block_rows_of<kDim>(ptr, static_cast<std::size_t>(std::countr_zero(c)));
      const unsigned shift = 8 * static_cast<unsigned>(rows.r);
      for (std::size_t p = p0; p < p0 + cols; ++p) {
        __m256d a, b;
        block_distances<kNorm, kDim>(ptr, dim, rows, p, a, b);
        // k is one more than the index under test, so the walk can end at 0 without an unsigned
        // index going below zero.
        std::size_t k = count;
        for (; k > 0; --k) {
          const unsigned m = compare8<kCmp>(a, b, t[k - 1]);
          // Stopping here is right only because the thresholds ascend: if none of the eight cells
          // is within this one, none is within a smaller one.
          if (m == 0) break;
          out[k - 1][p] |= static_cast<std::uint64_t>(m) << shift;
        }
        // After the walk k is the lowest threshold some cell is within. With thresholds 1, 2, 4, 8
        // and a nearest cell at 3, the plots of 8 and 4 get bits, 2 gives none, and k is 2. If
        // even the largest gives none, k stays at count.
        first_within = std::min(first_within, k);
      }
    }
  }
  return first_within;
}

// The lambda returns the index from planned_nested_words, and with_unrolled_dimension passes it
// back; every instantiation has the same return type.
template <Norm kNorm, Comparison kCmp>
std::size_t planned_nested_by_dimension(const TilePointers& ptr, std::size_t dim, std::size_t nc,
                                        std::span<const double> ascending, const std::size_t* slots,
                                        const TilePlan& plan, std::uint64_t* words) {
  return with_unrolled_dimension(dim, [&]<int kDim>() {
    return planned_nested_words<kNorm, kCmp, kDim>(ptr, dim, nc, ascending, slots, plan, words);
  });
}

template <Norm kNorm>
std::size_t planned_nested_by_comparison(const TilePointers& ptr, std::size_t dim, std::size_t nc,
                                         Comparison comparison, std::span<const double> ascending,
                                         const std::size_t* slots, const TilePlan& plan,
                                         std::uint64_t* words) {
  return comparison == Comparison::less
             ? planned_nested_by_dimension<kNorm, Comparison::less>(ptr, dim, nc, ascending, slots,
                                                                    plan, words)
             : planned_nested_by_dimension<kNorm, Comparison::less_equal>(ptr, dim, nc, ascending,
                                                                          slots, plan, words);
}

}  // namespace

std::size_t planned_thresholds_avx2(const TileSpan& tile, Norm norm, Comparison comparison,
                                    std::span<const double> ascending, const std::size_t* slots,
                                    const TilePlan& plan, std::uint64_t* words) {
  TilePointers ptr;
  // An empty list is tested first and goes to the plain function, which writes nothing and returns
  // 0.
  if (ascending.empty() || !wide_tile(tile, ptr)) {
    return planned_thresholds_plain(tile, norm, comparison, ascending, slots, plan, words);
  }
  const std::size_t dim = tile.rows->dimension;
  switch (norm) {
    case Norm::euclidean:
      return planned_nested_by_comparison<Norm::euclidean>(ptr, dim, tile.nc, comparison, ascending,
                                                           slots, plan, words);
    case Norm::maximum:
      return planned_nested_by_comparison<Norm::maximum>(ptr, dim, tile.nc, comparison, ascending,
                                                         slots, plan, words);
    // Manhattan leaves the switch for the return below, so the function ends in a return whatever
    // value norm has.
    case Norm::manhattan:
      break;
  }
  return planned_nested_by_comparison<Norm::manhattan>(ptr, dim, tile.nc, comparison, ascending,
                                                       slots, plan, words);
}

std::size_t thresholds_tile_avx2(const double* distances, std::size_t nr, std::size_t nc,
                                 Comparison comparison, std::span<const double> ascending,
                                 const std::size_t* slots, std::uint64_t* words) {
  // Rows from nr on were not necessarily written by the distance kernel, and the vector loop would
  // compare them as if they were cells. The plain version stops at nr.
  if (nr != kTileSide || ascending.empty()) {
    return thresholds_tile_plain(distances, nr, nc, comparison, ascending, slots, words);
  }
  if (comparison == Comparison::less) {
    return nested_words<Comparison::less>(distances, nc, ascending, slots, words);
  }
  return nested_words<Comparison::less_equal>(distances, nc, ascending, slots, words);
}

void threshold_tile_avx2(const double* distances, std::size_t nr, std::size_t nc,
                         Comparison comparison, double threshold, std::uint64_t* words) {
  // The same condition as in thresholds_tile_avx2, without the test for an empty list, since there
  // is exactly one threshold.
  if (nr != kTileSide) return threshold_tile_plain(distances, nr, nc, comparison, threshold, words);
  if (comparison == Comparison::less) {
    threshold_words<Comparison::less>(distances, nc, threshold, words);
  } else {
    threshold_words<Comparison::less_equal>(distances, nc, threshold, words);
  }
}

#else

// On other platforms or compilers the six AVX2 names still exist and forward to the plain
// functions, so callers and the selectors below link unchanged and get the same words.
void recurrence_tile_avx2(const TileSpan& tile, Norm norm, Comparison comparison, double threshold,
                          std::uint64_t* words) {
  recurrence_tile_plain(tile, norm, comparison, threshold, words);
}

void planned_tile_avx2(const TileSpan& tile, Norm norm, Comparison comparison, double threshold,
                       const TilePlan& plan, std::uint64_t* words) {
  planned_tile_plain(tile, norm, comparison, threshold, plan, words);
}

void distance_tile_avx2(const TileSpan& tile, Norm norm, double* distances) {
  distance_tile_plain(tile, norm, distances);
}

void threshold_tile_avx2(const double* distances, std::size_t nr, std::size_t nc,
                         Comparison comparison, double threshold, std::uint64_t* words) {
  threshold_tile_plain(distances, nr, nc, comparison, threshold, words);
}

std::size_t thresholds_tile_avx2(const double* distances, std::size_t nr, std::size_t nc,
                                 Comparison comparison, std::span<const double> ascending,
                                 const std::size_t* slots, std::uint64_t* words) {
  return thresholds_tile_plain(distances, nr, nc, comparison, ascending, slots, words);
}

std::size_t planned_thresholds_avx2(const TileSpan& tile, Norm norm, Comparison comparison,
                                    std::span<const double> ascending, const std::size_t* slots,
                                    const TilePlan& plan, std::uint64_t* words) {
  return planned_thresholds_plain(tile, norm, comparison, ascending, slots, plan, words);
}

#endif

// Tells about the processor, not about how this file was built. If it is true where the vector
// code is left out, the AVX2 names still work through their forwarding versions.
bool tile_avx2_available() { return cpu_has_avx2(); }

// Tries the widest instruction set first. The static local is initialised on the first call, once
// even when threads race for it, so later calls cost no processor test.
RecurrenceTileKernel best_recurrence_tile_kernel() {
  static const RecurrenceTileKernel kernel = tile_avx512_available() ? recurrence_tile_avx512
                                             : tile_avx2_available() ? recurrence_tile_avx2
                                                                     : recurrence_tile_plain;
  return kernel;
}

// The three candidates share one signature and one output contract, which lets callers hold the
// pointer without knowing which was picked.
PlannedTileKernel best_planned_tile_kernel() {
  static const PlannedTileKernel kernel = tile_avx512_available() ? planned_tile_avx512
                                          : tile_avx2_available() ? planned_tile_avx2
                                                                  : planned_tile_plain;
  return kernel;
}

// corridor_tile_words takes its kernel from here and relies on the words of each threshold landing
// in the slot it names, whichever candidate is chosen.
PlannedThresholdsKernel best_planned_thresholds_kernel() {
  static const PlannedThresholdsKernel kernel = tile_avx512_available() ? planned_thresholds_avx512
                                                : tile_avx2_available() ? planned_thresholds_avx2
                                                                        : planned_thresholds_plain;
  return kernel;
}

// The result may be an AVX-512 kernel while the threshold kernels below stop at AVX2, so all
// distance kernels have to keep to the one layout of kTileSide entries per column.
DistanceTileKernel best_distance_tile_kernel() {
  static const DistanceTileKernel kernel = tile_avx512_available() ? distance_tile_avx512
                                           : tile_avx2_available() ? distance_tile_avx2
                                                                   : distance_tile_plain;
  return kernel;
}

// Only AVX2 and plain are candidates here; a processor with AVX-512 takes the AVX2 version if it
// reports AVX2.
ThresholdTileKernel best_threshold_tile_kernel() {
  static const ThresholdTileKernel kernel =
      tile_avx2_available() ? threshold_tile_avx2 : threshold_tile_plain;
  return kernel;
}

// Chosen separately from best_threshold_tile_kernel but by the same test, so the two agree on
// whether the vector versions are used.
ThresholdsTileKernel best_thresholds_tile_kernel() {
  static const ThresholdsTileKernel kernel =
      tile_avx2_available() ? thresholds_tile_avx2 : thresholds_tile_plain;
  return kernel;
}

}  // namespace rpcover::detail
