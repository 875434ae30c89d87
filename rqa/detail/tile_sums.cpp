#include "rqa/detail/tile_sums.hpp"

#include <bit>

#include "toolbox/cpu_features.hpp"

#if defined(__x86_64__) && defined(__GNUC__)
#define RPCOVER_X86_TILE_SUMS 1
#include <immintrin.h>
#endif

namespace rpcover::detail {

TileSums tile_sums_plain(const std::uint64_t* words) {
  TileSums s;
  for (unsigned p = 0; p < 64; ++p) {
    s.cells += static_cast<std::uint64_t>(std::popcount(words[p]));
    s.occupied |= static_cast<std::uint64_t>(words[p] != 0) << p;
    s.bottom |= (words[p] >> 63) << p;
  }
  return s;
}

#if defined(RPCOVER_X86_TILE_SUMS)

// The sign bits of the four words give `bottom`, a comparison with 0 `occupied`; the bits are
// counted by nibbles through a table, summed per byte (at most 16 x 8 = 128 a byte) and the
// bytes once at the end.
__attribute__((target("avx2"))) TileSums tile_sums_avx2(const std::uint64_t* words) {
  const __m256i table = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2,
                                         1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
  const __m256i low = _mm256_set1_epi8(0x0F);
  const __m256i zero = _mm256_setzero_si256();
  __m256i bytes = zero;
  std::uint64_t empty = 0, bottom = 0;
  for (unsigned g = 0; g < 16; ++g) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + 4 * g));
    const auto is_zero =
        static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(v, zero))));
    const auto sign = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(v)));
    empty |= static_cast<std::uint64_t>(is_zero) << (4 * g);
    bottom |= static_cast<std::uint64_t>(sign) << (4 * g);
    const __m256i lo = _mm256_shuffle_epi8(table, _mm256_and_si256(v, low));
    const __m256i hi = _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(v, 4), low));
    bytes = _mm256_add_epi8(bytes, _mm256_add_epi8(lo, hi));
  }
  const __m256i sums = _mm256_sad_epu8(bytes, zero);
  TileSums s;
  s.cells = static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 0)) +
            static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 1)) +
            static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 2)) +
            static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 3));
  s.occupied = ~empty;
  s.bottom = bottom;
  return s;
}

// Eight words a vector: their bit counts by one instruction, `occupied` and `bottom` as the
// masks of a test and of the sign bits.
__attribute__((target("avx512f,avx512dq,avx512vpopcntdq"))) TileSums tile_sums_avx512(
    const std::uint64_t* words) {
  __m512i counts = _mm512_setzero_si512();
  std::uint64_t occupied = 0, bottom = 0;
  for (unsigned g = 0; g < 8; ++g) {
    const __m512i v = _mm512_loadu_si512(words + 8 * g);
    counts = _mm512_add_epi64(counts, _mm512_popcnt_epi64(v));
    occupied |= static_cast<std::uint64_t>(_mm512_test_epi64_mask(v, v)) << (8 * g);
    bottom |= static_cast<std::uint64_t>(_mm512_movepi64_mask(v)) << (8 * g);
  }
  // Summed from memory: GCC 12 warns of the undefined source of the reducing intrinsic.
  alignas(64) std::uint64_t lanes[8];
  _mm512_store_si512(lanes, counts);
  TileSums s;
  for (const std::uint64_t c : lanes) s.cells += c;
  s.occupied = occupied;
  s.bottom = bottom;
  return s;
}

bool tile_sums_avx512_available() {
  static const bool has = cpu_has_avx512() && __builtin_cpu_supports("avx512vpopcntdq");
  return has;
}

TileSumsKernel best_tile_sums_kernel() {
  static const TileSumsKernel kernel = tile_sums_avx512_available() ? tile_sums_avx512
                                       : cpu_has_avx2()             ? tile_sums_avx2
                                                                    : tile_sums_plain;
  return kernel;
}

#else

TileSums tile_sums_avx2(const std::uint64_t* words) { return tile_sums_plain(words); }
TileSums tile_sums_avx512(const std::uint64_t* words) { return tile_sums_plain(words); }
bool tile_sums_avx512_available() { return false; }
TileSumsKernel best_tile_sums_kernel() { return tile_sums_plain; }

#endif

}  // namespace rpcover::detail
