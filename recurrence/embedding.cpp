#include "recurrence/embedding.hpp"

#include "recurrence/huge_pages.hpp"

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Both embeddings fill one contiguous column at a time: |x_i - x_j| equals
// |x_j - x_i| exactly, so walking the storage order yields the same cells as a
// row-by-row walk while writing memory sequentially.

namespace detail {

namespace {

// Cells (threshold > |x_i - xj|) for i in [begin, end), one byte each.
void fill_scalar(const double* x, Eigen::Index begin, Eigen::Index end, double xj, double threshold,
                 bool* column) {
  for (Eigen::Index i = begin; i < end; ++i) {
    column[i] = threshold > std::fabs(x[i] - xj);
  }
}

#if defined(__SSE2__)

// Two doubles -> the low 32 bits of each 64-bit compare mask, four at a time.
inline __m128i compare4(const double* x, __m128d vx, __m128d vt, __m128d abs_mask) {
  const __m128d a = _mm_cmpgt_pd(vt, _mm_and_pd(_mm_sub_pd(_mm_loadu_pd(x), vx), abs_mask));
  const __m128d b = _mm_cmpgt_pd(vt, _mm_and_pd(_mm_sub_pd(_mm_loadu_pd(x + 2), vx), abs_mask));
  return _mm_castps_si128(
      _mm_shuffle_ps(_mm_castpd_ps(a), _mm_castpd_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
}

// Sixteen cells per step: the all-ones or all-zero compare masks are narrowed
// to bytes by saturating packs and masked down to 1 or 0. The ordered
// greater-than of SSE2 is false for NaN, like the scalar compare.
void fill_column(const double* x, Eigen::Index n, double xj, double threshold, bool* column) {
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
  fill_scalar(x, i, n, xj, threshold, column);
}

#else

void fill_column(const double* x, Eigen::Index n, double xj, double threshold, bool* column) {
  fill_scalar(x, 0, n, xj, threshold, column);
}

#endif

}  // namespace

}  // namespace detail

RecurrenceMatrix recurrenceplot_embed(const Series& series, double threshold) {
  const Eigen::Index n = static_cast<Eigen::Index>(series.size());
  RecurrenceMatrix matrix(n, n);
  detail::advise_huge_pages(matrix.data(), static_cast<std::size_t>(matrix.size()));
  for (Eigen::Index j = 0; j < n; ++j) {
    detail::fill_column(series.data(), n, series[static_cast<std::size_t>(j)], threshold,
                        matrix.data() + j * n);
  }
  return matrix;
}

DistanceMatrix recurrenceplot_embed(const Series& series) {
  const Eigen::Index n = static_cast<Eigen::Index>(series.size());
  const Eigen::Map<const Eigen::ArrayXd> x(series.data(), n);
  DistanceMatrix matrix(n, n);
  for (Eigen::Index j = 0; j < n; ++j) {
    matrix.col(j) = (x - x(j)).abs().matrix();
  }
  return matrix;
}
