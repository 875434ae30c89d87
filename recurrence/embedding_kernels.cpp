#include "recurrence/embedding_kernels.hpp"

#include <cmath>

#include "toolbox/cpu_features.hpp"

#if defined(__x86_64__) && defined(__GNUC__)
#define RPCOVER_X86_KERNELS 1
#include <immintrin.h>
#endif

namespace rpcover::detail {

namespace {

void fill_range(const double* x, Eigen::Index begin, Eigen::Index end, double xj, double threshold,
                bool* column) {
  for (Eigen::Index i = begin; i < end; ++i) {
    column[i] = threshold > std::fabs(x[i] - xj);
  }
}

#if defined(RPCOVER_X86_KERNELS)

// Four doubles -> the low 32 bits of each 64-bit compare mask.
inline __m128i compare4(const double* x, __m128d vx, __m128d vt, __m128d abs_mask) {
  const __m128d a = _mm_cmpgt_pd(vt, _mm_and_pd(_mm_sub_pd(_mm_loadu_pd(x), vx), abs_mask));
  const __m128d b = _mm_cmpgt_pd(vt, _mm_and_pd(_mm_sub_pd(_mm_loadu_pd(x + 2), vx), abs_mask));
  return _mm_castps_si128(
      _mm_shuffle_ps(_mm_castpd_ps(a), _mm_castpd_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
}

#endif

}  // namespace

void fill_column_plain(const double* x, Eigen::Index n, double xj, double threshold, bool* column) {
  fill_range(x, 0, n, xj, threshold, column);
}

#if defined(RPCOVER_X86_KERNELS)

// The all-ones or all-zero compare masks are narrowed to bytes by saturating
// packs and masked down to 1 or 0. The ordered greater-than is false for NaN,
// like the scalar compare.
void fill_column_sse2(const double* x, Eigen::Index n, double xj, double threshold, bool* column) {
  const __m128d vx = _mm_set1_pd(xj);
  const __m128d vt = _mm_set1_pd(threshold);
  const __m128d abs_mask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
  const __m128i one = _mm_set1_epi8(1);
  Eigen::Index i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i lo =
        _mm_packs_epi32(compare4(x + i, vx, vt, abs_mask), compare4(x + i + 4, vx, vt, abs_mask));
    const __m128i hi = _mm_packs_epi32(compare4(x + i + 8, vx, vt, abs_mask),
                                       compare4(x + i + 12, vx, vt, abs_mask));
    const __m128i bytes = _mm_and_si128(_mm_packs_epi16(lo, hi), one);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(column + i), bytes);
  }
  fill_range(x, i, n, xj, threshold, column);
}

// The 32 compare results are gathered as bits, then spread back to one byte
// each: byte k takes bit k of the word by a byte shuffle and a bit select.
// _CMP_GT_OQ is ordered, so NaN gives false.
__attribute__((target("avx2"))) void fill_column_avx2(const double* x, Eigen::Index n, double xj,
                                                      double threshold, bool* column) {
  const __m256d vx = _mm256_set1_pd(xj);
  const __m256d vt = _mm256_set1_pd(threshold);
  const __m256d abs_mask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2,
                                          2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i select = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ULL));
  const __m256i one = _mm256_set1_epi8(1);
  Eigen::Index i = 0;
  for (; i + 32 <= n; i += 32) {
    unsigned bits = 0;
    for (int k = 0; k < 8; ++k) {
      const __m256d d = _mm256_and_pd(_mm256_sub_pd(_mm256_loadu_pd(x + i + 4 * k), vx), abs_mask);
      bits |= static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(vt, d, _CMP_GT_OQ)))
              << (4 * k);
    }
    __m256i bytes = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)), spread);
    bytes = _mm256_cmpeq_epi8(_mm256_and_si256(bytes, select), select);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(column + i), _mm256_and_si256(bytes, one));
  }
  fill_range(x, i, n, xj, threshold, column);
}

#else

void fill_column_sse2(const double* x, Eigen::Index n, double xj, double threshold, bool* column) {
  fill_range(x, 0, n, xj, threshold, column);
}

void fill_column_avx2(const double* x, Eigen::Index n, double xj, double threshold, bool* column) {
  fill_range(x, 0, n, xj, threshold, column);
}

#endif

bool avx2_available() { return cpu_has_avx2(); }

ColumnKernel best_column_kernel() {
  static const ColumnKernel kernel = avx2_available() ? fill_column_avx2 : fill_column_sse2;
  return kernel;
}

}  // namespace rpcover::detail
