/*
 * Turns a recurrence plot, computed in tiles of 64 by 64 cells, into bit rows or column counts. A
 * TileFill yields the words of one tile, each_tile runs it over the whole plot in parallel and
 * masks the window round the diagonal, and a callback stores or counts the words. BitRows then
 * lists the nonzero words of its rows, and the sparse popcount uses that list to intersect
 * neighbourhoods without visiting empty words.
 */
#include "network/detail/bit_rows.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>

#include "phase/detail/corridor_tile.hpp"
#include "phase/detail/recurrence_tile.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover::detail {

TileFill rule_tiles(const PhaseSpace& rows, const PhaseSpace& cols, const RecurrenceRule& rule) {
  // The rule is copied into the closure, but both spaces must outlive it.
  return [&rows, &cols, rule](std::size_t i0, std::size_t nr, std::size_t j0, std::size_t nc,
                              std::uint64_t* words) {
    rule_tile_words({&rows, &cols, i0, nr, j0, nc}, rule, words);
  };
}

TileFill joint_tiles(const PhaseSpace& a, const RecurrenceRule& rule_a, const PhaseSpace& b,
                     const RecurrenceRule& rule_b) {
  TileFill first = rule_tiles(a, a, rule_a), second = rule_tiles(b, b, rule_b);
  return [first, second](std::size_t i0, std::size_t nr, std::size_t j0, std::size_t nc,
                         std::uint64_t* words) {
    // Local to the call, so threads running the same fill at once do not share it.
    std::uint64_t other[kTileSide];
    first(i0, nr, j0, nc, words);
    second(i0, nr, j0, nc, other);
    for (std::size_t p = 0; p < kTileSide; ++p) words[p] &= other[p];
  };
}

// A total equal to the limit passes. A megabyte is 1e6 bytes here, so 2,400,000 bytes are reported
// as 3 MB.
void check_rows_memory(std::size_t bytes, std::size_t limit, const std::string& rows) {
  if (bytes <= limit) return;
  const auto mb = [](std::size_t b) {
    return std::to_string(static_cast<long long>(std::ceil(static_cast<double>(b) / 1e6)));
  };
  throw std::invalid_argument(rows + " take " + mb(bytes) + " MB, above the memory limit of " +
                              mb(limit) + " MB (memory_limit)");
}

// For theiler = 3, j = 65 and i0 = 64 the window is rows 63 to 67; clipped to the tile it is 64 to
// 67, so len = 4, shift = 0 and the low four bits are cleared.
void mask_window(std::size_t i0, std::size_t j0, std::size_t nc, std::size_t theiler,
                 std::uint64_t* words) {
  if (theiler == 0) return;
  for (std::size_t p = 0; p < nc; ++p) {
    const std::size_t j = j0 + p;
    // Rows (j - theiler, j + theiler) exclusive, clipped to the tile's rows [i0, i0 + 64).
    const std::size_t lo = std::max(j + 1 > theiler ? j + 1 - theiler : 0, i0);
    // This may pass the last real row in a short tile, which is harmless since those bits are 0
    // already.
    const std::size_t hi = std::min(j + theiler, i0 + kTileSide);
    // The window misses this tile; going on would make the unsigned hi - lo wrap round.
    if (lo >= hi) continue;
    const std::size_t len = hi - lo, shift = lo - i0;
    // Shifting a 64-bit word by 64 is undefined, so a full column gets its own case.
    const std::uint64_t run = len >= 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << len) - 1);
    words[p] &= ~(run << shift);
  }
}

namespace {

// Computes every tile of the plot, the columns cut into blocks of 64 (one task each), and calls
// take(j0, nc, w, words) with the column words of the tile at word w of columns j0 .. j0 + nc,
// the window masked. Each block's tiles are taken by one thread, in increasing w.
template <class Take>
void each_tile(std::size_t bits, std::size_t count, const TileFill& fill, std::size_t theiler,
               int threads, const Take& take) {
  const std::size_t blocks = (count + kTileSide - 1) / kTileSide, words = row_words(bits);
  parallel_for(blocks, threads, [&](std::size_t block, int) {
    std::uint64_t tile[kTileSide];
    // The last block may be narrower: with 130 columns, block 2 starts at 128 and has nc = 2.
    const std::size_t j0 = block * kTileSide, nc = std::min(kTileSide, count - j0);
    for (std::size_t w = 0; w < words; ++w) {
      const std::size_t i0 = w * kTileSide, nr = std::min(kTileSide, bits - i0);
      fill(i0, nr, j0, nc, tile);
      // Masking before take means that stored rows and plain counts leave out the same cells.
      mask_window(i0, j0, nc, theiler, tile);
      take(j0, nc, w, tile);
    }
  });
}

}  // namespace

BitRows::BitRows(std::size_t bits, std::size_t count, const TileFill& fill, std::size_t theiler,
                 int threads)
    : bits_(bits), count_(count), words_(row_words(bits)), data_(count * words_, 0) {
  each_tile(bits, count, fill, theiler, threads,
            [&](std::size_t j0, std::size_t nc, std::size_t w, const std::uint64_t* tile) {
              // Column j0 + p of the plot becomes row j0 + p here, and w is the word within it. A
              // block owns its rows, so tasks write to separate words.
              for (std::size_t p = 0; p < nc; ++p) data_[(j0 + p) * words_ + w] = tile[p];
            });
  index(threads);
}

// Works in two passes. The first makes start_ a running total, so rows with 2, 0 and 3 nonzero
// words give 0, 2, 2, 5; the second can then fill the rows in parallel, each into its own range.
void BitRows::index(int threads) {
  start_.assign(count_ + 1, 0);
  for (std::size_t j = 0; j < count_; ++j) {
    std::size_t nonzero = 0;
    for (std::size_t w = 0; w < words_; ++w) nonzero += row(j)[w] != 0 ? std::size_t{1} : 0;
    start_[j + 1] = start_[j] + nonzero;
  }
  index_.resize(start_[count_]);
  value_.resize(start_[count_]);
  parallel_for((count_ + 63) / 64, threads, [&](std::size_t block, int) {
    for (std::size_t j = block * 64; j < std::min(count_, block * 64 + 64); ++j) {
      std::size_t t = start_[j];
      for (std::size_t w = 0; w < words_; ++w) {
        if (row(j)[w] == 0) continue;
        index_[t] = static_cast<std::uint32_t>(w);
        value_[t++] = row(j)[w];
      }
    }
  });
}

std::vector<std::size_t> column_counts(std::size_t bits, std::size_t count, const TileFill& fill,
                                       std::size_t theiler, int threads) {
  std::vector<std::size_t> counts(count, 0);
  each_tile(bits, count, fill, theiler, threads,
            [&](std::size_t j0, std::size_t nc, std::size_t, const std::uint64_t* tile) {
              // Each tile holds 64 rows of a column in one word, so a column's count builds up
              // over the tiles of its block, all on one thread.
              for (std::size_t p = 0; p < nc; ++p) counts[j0 + p] += popcount_words(tile + p, 1);
            });
  return counts;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Compiles the function twice, with and without the popcnt instruction, and the version that suits
// the processor is picked at run time.
__attribute__((target_clones("default", "popcnt")))
#endif
std::uint64_t
popcount_words(const std::uint64_t* words, std::size_t n) {
  std::uint64_t c = 0;
  for (std::size_t k = 0; k < n; ++k) c += static_cast<std::uint64_t>(std::popcount(words[k]));
  return c;
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("default", "popcnt")))
#endif
std::uint64_t
popcount_and(const BitRows::Sparse& a, const std::uint64_t* b) {
  std::uint64_t c = 0;
  for (std::size_t t = 0; t < a.count; ++t) {
    // Words missing from a are 0 and would add nothing to the AND. Row b must reach as far as the
    // largest word index in a.
    c += static_cast<std::uint64_t>(std::popcount(a.value[t] & b[a.index[t]]));
  }
  return c;
}

}  // namespace rpcover::detail
