#include "phase/column_kernel.hpp"

#include "phase/detail/packed_column_kernels.hpp"
#include "toolbox/cpu_features.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#define RPCOVER_X86_COLUMN_KERNELS 1
#include <immintrin.h>
#endif

namespace rpcover {

namespace detail {

void packed_column_plain(const PhaseSpace& space, std::size_t j, const RecurrenceRule& rule,
                         unsigned char* packed) {
  const double threshold = compared_threshold(rule);
  std::fill(packed, packed + packed_column_bytes(space.size), 0);
  for (std::size_t i = 0; i < space.size; ++i) {
    if (within(compared_distance(space, i, space, j, rule.norm), threshold, rule.comparison)) {
      packed[i / 8] = static_cast<unsigned char>(packed[i / 8] | (1u << (i % 8)));
    }
  }
}

#if defined(RPCOVER_X86_COLUMN_KERNELS)

namespace {

// Rows per step of the wide kernel: eight vectors of four distances, one 32-bit mask.
constexpr std::size_t kBlockRows = 32;

// Adds coordinate c's share to the distances of rows [base, base + 32), in the order and with
// the operations compared_distance uses (no fused multiply-add: the target has none), so the
// sums agree bit for bit. maxpd returns its second operand when the first is NaN, as
// std::max(d, |diff|) keeps d.
template <Norm N>
__attribute__((target("avx2"))) inline void accumulate(const double* x, double xj, __m256d* acc) {
  const __m256d vj = _mm256_set1_pd(xj);
  const __m256d abs_mask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
  for (int q = 0; q < 8; ++q) {
    const __m256d diff = _mm256_sub_pd(_mm256_loadu_pd(x + 4 * q), vj);
    if constexpr (N == Norm::euclidean) {
      acc[q] = _mm256_add_pd(acc[q], _mm256_mul_pd(diff, diff));
    } else if constexpr (N == Norm::maximum) {
      acc[q] = _mm256_max_pd(_mm256_and_pd(diff, abs_mask), acc[q]);
    } else {
      acc[q] = _mm256_add_pd(acc[q], _mm256_and_pd(diff, abs_mask));
    }
  }
}

// The ordered compares are false for NaN, like the scalar ones.
template <Norm N>
__attribute__((target("avx2"))) void packed_column_avx2_norm(const PhaseSpace& space, std::size_t j,
                                                             const RecurrenceRule& rule,
                                                             unsigned char* packed) {
  const std::size_t n = space.size;
  const double threshold = compared_threshold(rule);
  const __m256d vt = _mm256_set1_pd(threshold);
  const bool strict = rule.comparison == Comparison::less;
  std::size_t base = 0;
  for (; base + kBlockRows <= n; base += kBlockRows) {
    __m256d acc[8];
    for (__m256d& a : acc) a = _mm256_setzero_pd();
    for (std::size_t c = 0; c < space.dimension; ++c) {
      const double* x = space.coordinates.data() + c * n;
      accumulate<N>(x + base, x[j], acc);
    }
    std::uint32_t bits = 0;
    for (int q = 0; q < 8; ++q) {
      const __m256d hit =
          strict ? _mm256_cmp_pd(acc[q], vt, _CMP_LT_OQ) : _mm256_cmp_pd(acc[q], vt, _CMP_LE_OQ);
      bits |= static_cast<std::uint32_t>(_mm256_movemask_pd(hit)) << (4 * q);
    }
    for (std::size_t b = 0; b < 4; ++b)
      packed[base / 8 + b] = static_cast<unsigned char>(bits >> (8 * b));
  }
  if (base < n) {
    std::fill(packed + base / 8, packed + packed_column_bytes(n), 0);
    for (std::size_t i = base; i < n; ++i) {
      if (within(compared_distance(space, i, space, j, rule.norm), threshold, rule.comparison)) {
        packed[i / 8] = static_cast<unsigned char>(packed[i / 8] | (1u << (i % 8)));
      }
    }
  }
}

}  // namespace

void packed_column_avx2(const PhaseSpace& space, std::size_t j, const RecurrenceRule& rule,
                        unsigned char* packed) {
  switch (rule.norm) {
    case Norm::euclidean:
      return packed_column_avx2_norm<Norm::euclidean>(space, j, rule, packed);
    case Norm::maximum:
      return packed_column_avx2_norm<Norm::maximum>(space, j, rule, packed);
    case Norm::manhattan:
      return packed_column_avx2_norm<Norm::manhattan>(space, j, rule, packed);
  }
}

#else

void packed_column_avx2(const PhaseSpace& space, std::size_t j, const RecurrenceRule& rule,
                        unsigned char* packed) {
  packed_column_plain(space, j, rule, packed);
}

#endif

bool column_avx2_available() { return cpu_has_avx2(); }

PackedColumnKernel best_packed_column_kernel() {
  static const PackedColumnKernel kernel =
      column_avx2_available() ? packed_column_avx2 : packed_column_plain;
  return kernel;
}

}  // namespace detail

void recurrence_column(const PhaseSpace& space, std::size_t j, const RecurrenceRule& rule,
                       std::span<unsigned char> packed) {
  const detail::PackedColumnKernel kernel = detail::best_packed_column_kernel();
  kernel(space, j, outer_rule(rule), packed.data());
  if (!is_corridor(rule)) return;
  // The corridor: the column at the outer edge less the column at the inner edge.
  thread_local std::vector<unsigned char> inner;
  inner.resize(packed_column_bytes(space.size));
  kernel(space, j, inner_rule(rule), inner.data());
  for (std::size_t k = 0; k < inner.size(); ++k) {
    packed[k] = static_cast<unsigned char>(packed[k] & ~inner[k]);
  }
}

bool SortedColumns::applies(const PhaseSpace& space) {
  if (space.dimension != 1 || space.size >= (std::size_t{1} << 32)) return false;
  return std::none_of(space.coordinates.begin(), space.coordinates.end(),
                      [](double v) { return std::isnan(v); });
}

namespace {

// Returns a key whose unsigned order is the order of the values (not NaN), -0 and +0 as one.
std::uint64_t order_key(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v + 0.0);  // -0 + 0 is +0
  return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// Returns the value of a key (+0 for -0).
double key_value(std::uint64_t key) {
  return std::bit_cast<double>((key >> 63) != 0 ? key & ~(std::uint64_t{1} << 63) : ~key);
}

// Sorts the rows 0 .. N - 1 into `rows` in increasing order of x, equal values in increasing row
// order, and their values into `values`: a stable least-significant-digit radix sort of the keys,
// 11 bits a pass, skipping the passes where every key has the same digit (the high digits of
// values in a narrow range).
void sort_by_value(std::span<const double> x, std::vector<std::uint32_t>& rows,
                   std::vector<double>& values) {
  constexpr int kDigitBits = 11;
  constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;
  const std::size_t n = x.size();
  std::vector<std::uint64_t> keys(n);
  rows.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    keys[i] = order_key(x[i]);
    rows[i] = static_cast<std::uint32_t>(i);
  }
  std::vector<std::uint64_t> next_keys(n);
  std::vector<std::uint32_t> next_rows(n);
  std::vector<std::size_t> start(kBuckets);
  for (int shift = 0; shift < 64; shift += kDigitBits) {
    std::fill(start.begin(), start.end(), 0);
    for (std::uint64_t key : keys) ++start[(key >> shift) & (kBuckets - 1)];
    if (n == 0 || start[(keys[0] >> shift) & (kBuckets - 1)] == n) continue;
    std::size_t sum = 0;
    for (std::size_t& s : start) sum += std::exchange(s, sum);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t to = start[(keys[i] >> shift) & (kBuckets - 1)]++;
      next_keys[to] = keys[i];
      next_rows[to] = rows[i];
    }
    keys.swap(next_keys);
    rows.swap(next_rows);
  }
  values.resize(n);
  for (std::size_t p = 0; p < n; ++p) values[p] = key_value(keys[p]);
}

}  // namespace

SortedColumns::SortedColumns(const PhaseSpace& space)
    : x_(space.coordinates.begin(),
         space.coordinates.begin() + static_cast<std::ptrdiff_t>(space.size)) {
  sort_by_value(x_, order_, sorted_);
}

namespace {

// Returns the first of `count` values where `holds` is false, holds being true on a prefix: a
// binary search whose steps select rather than branch, since the outcome of each is a coin
// toss.
template <class Holds>
std::size_t partition_point_of(const double* values, std::size_t count, Holds holds) {
  if (count == 0) return 0;
  const double* first = values;
  // The answer stays in [first, first + count].
  while (count > 1) {
    const std::size_t half = count / 2;
    // Either next probe, fetched while this one is decided.
    __builtin_prefetch(first + half / 2);
    __builtin_prefetch(first + half + half / 2);
    first = holds(first[half]) ? first + half : first;
    count -= half;
  }
  return static_cast<std::size_t>(first - values) + (holds(*first) ? 1 : 0);
}

}  // namespace

SortedColumns::Run SortedColumns::run(std::size_t j, const RecurrenceRule& rule) const {
  if (is_corridor(rule)) throw std::invalid_argument("eps_in: a corridor is not one run");
  const double xj = x_[j];
  const double threshold = compared_threshold(rule);
  // compared_distance of one coordinate: 0 + diff * diff, max(0, |diff|) or 0 + |diff|. The
  // sums are diff * diff and |diff| exactly; the maximum keeps 0 for the NaN of inf - inf.
  auto recurrent = [&](double v) {
    const double diff = v - xj;
    const double d = rule.norm == Norm::euclidean ? diff * diff
                     : rule.norm == Norm::maximum ? std::max(0.0, std::fabs(diff))
                                                  : std::fabs(diff);
    return within(d, threshold, rule.comparison);
  };
  const double* values = sorted_.data();
  const std::size_t middle =
      partition_point_of(values, sorted_.size(), [xj](double v) { return v < xj; });
  const std::size_t low =
      partition_point_of(values, middle, [&](double v) { return !recurrent(v); });
  const std::size_t high =
      middle + partition_point_of(values + middle, sorted_.size() - middle, recurrent);
  return {low, high};
}

std::span<const std::uint32_t> SortedColumns::rows(std::size_t j,
                                                   const RecurrenceRule& rule) const {
  const Run r = run(j, rule);
  return {order_.data() + r.first, r.last - r.first};
}

std::size_t SortedColumns::position(std::size_t i) const {
  // The sort ordered (value, row) pairs; equal values sit in increasing row order.
  const double xi = x_[i];
  const auto row = static_cast<std::uint32_t>(i);
  std::size_t low = 0;
  std::size_t high = sorted_.size();
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (sorted_[mid] < xi || (!(xi < sorted_[mid]) && order_[mid] < row)) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

}  // namespace rpcover
