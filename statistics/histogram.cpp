#include "statistics/statistics.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

struct Bins {
  double lo = 0.0;
  double hi = 0.0;
  double width = 0.0;
  std::size_t count = 0;  // 0 when the range or width admits no bins
};

// Returns trunc(span / width) + 1, or 0 when the quotient is not a finite,
// non-negative number. A count beyond any allocation is passed on as the
// largest size, which the container rejects with std::length_error.
std::size_t bin_count(double span, double width) {
  const double quotient = span / width;
  if (!(quotient >= 0.0) || std::isinf(quotient)) {
    return 0;
  }
  if (quotient >= static_cast<double>(std::numeric_limits<std::int64_t>::max())) {
    return std::numeric_limits<std::size_t>::max();
  }
  return static_cast<std::size_t>(quotient) + 1;
}

// Returns the width of Scott's normal reference rule, or 1 when that is 0 or
// NaN (fewer than two values, or all equal).
double automatic_width(Statistics& stats, const Series* data) {
  const double n = static_cast<double>(data->size());
  const double width = 3.5 * stats.stdev(data) * std::pow(n, -0.3333333333333333);
  return width > 0.0 ? width : 1.0;
}

Bins layout(Statistics& stats, double lo, double hi, double width, const Series* data) {
  if (lo == hi) {
    lo = stats.min(data);
    hi = stats.max(data);
  }
  if (width == 0.0) {
    width = automatic_width(stats, data);
  }
  return {lo, hi, width, bin_count(hi - lo, width)};
}

std::vector<std::uint32_t> count_into(const Bins& bins, const Series* data) {
  std::vector<std::uint32_t> counts(bins.count);
  if (bins.count == 0) {
    return counts;
  }
  for (double x : *data) {
    if (bins.lo <= x && x <= bins.hi) {
      ++counts[static_cast<std::size_t>((x - bins.lo) / bins.width)];
    }
  }
  return counts;
}

}  // namespace

std::vector<std::uint32_t> Statistics::histgram(double lo, double hi, double width,
                                                const Series* data) {
  return count_into(layout(*this, lo, hi, width, data), data);
}

std::vector<double> Statistics::histgramdensity(double lo, double hi, double width,
                                                const Series* data) {
  const Bins bins = layout(*this, lo, hi, width, data);
  const std::vector<std::uint32_t> counts = count_into(bins, data);
  std::vector<double> density(counts.size());
  for (std::size_t i = 0; i < counts.size(); ++i) {
    density[i] = static_cast<double>(counts[i]) / bins.width;
  }
  return density;
}
