/*
 * Computes summary figures of a series, with the simpler ones feeding the others: variance uses
 * average, stdev uses variance, and autocorr uses both. The size check only prints, so short input
 * still runs through the arithmetic and can give NaN. Order statistics work on a sorted copy and
 * leave the caller's data as it was.
 */
#include "statistics/statistics.hpp"
#include "toolbox/numeric_constants.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iostream>

namespace {

// Prints the size warning for fewer than two values; the caller carries on.
void check_size(const Series* data) {
  if (data->size() < 2) {
    std::cout << "Error at statistics." << std::endl;
  }
}

double accumulate(const Series* data) {
  double total = 0.0;
  for (double x : *data) {
    total += x;
  }
  return total;
}

Series sorted_copy(const Series* data) {
  Series copy = *data;
  std::sort(copy.begin(), copy.end());
  return copy;
}

using rpcover::kNaN;

}  // namespace

double Statistics::average(const Series* data) {
  check_size(data);
  return accumulate(data) / static_cast<double>(data->size());
}

double Statistics::weightaverage(const Series* data, int p) {
  check_size(data);
  const double power = static_cast<double>(p);
  double total = 0.0;
  for (double x : *data) {
    total += std::pow(x, power);
  }
  return std::pow(total, 1.0 / p) / static_cast<double>(data->size());
}

double Statistics::sum(const Series* data) {
  check_size(data);
  return accumulate(data);
}

// For {1, 2, 3} the mean is 2 and the squares add up to 2, which over n - 1 = 2 gives 1. A single
// finite value gives 0 / 0, which is NaN.
double Statistics::variance(const Series* data) {
  check_size(data);
  const double mean = average(data);
  double total = 0.0;
  for (double x : *data) {
    total += (x - mean) * (x - mean);
  }
  // The divisor is formed on the unsigned count, so an empty Series divides by 2^64 - 1.
  const std::size_t divisor = data->size() - 1;
  return total / static_cast<double>(divisor);
}

double Statistics::stdev(const Series* data) {
  check_size(data);
  return std::sqrt(variance(data));
}

double Statistics::median(const Series* data) {
  if (data->empty()) {
    return kNaN;
  }
  const Series s = sorted_copy(data);
  const std::size_t n = s.size();
  if (n % 2 == 1) {
    return s[n / 2];
  }
  // An even count has two middle values: {4, 1, 3, 2} sorts to {1, 2, 3, 4}, and s[2] and s[1]
  // average to 2.5.
  return (s[n / 2] + s[n / 2 - 1]) / 2.0;
}

double Statistics::range(double p, const Series* data) {
  const std::size_t n = data->size();
  const double half_span = static_cast<double>(n) * p / 2.0;
  if (n == 0 || std::isnan(half_span)) {
    return kNaN;
  }
  const double limit = static_cast<double>(n);
  // Converting a double outside the integer's range is undefined, so the clamp comes before the
  // cast. A span of n already reaches past both ends, so nothing is lost. With n = 10 and p = 0.5,
  // half_span is 2.5 and k is 2, which selects s[7] and s[3].
  const auto k = static_cast<std::int64_t>(std::clamp(half_span, -limit, limit));
  const Series s = sorted_copy(data);
  const auto last = static_cast<std::int64_t>(n) - 1;
  const auto centre = static_cast<std::int64_t>(n / 2);
  const std::int64_t upper = std::clamp<std::int64_t>(centre + k, 0, last);
  const std::int64_t lower = std::clamp<std::int64_t>(centre - k, 0, last);
  return (s[static_cast<std::size_t>(upper)] - s[static_cast<std::size_t>(lower)]) / 2.0;
}

double Statistics::range_k(double k, const Series* data) { return stdev(data) * k; }

// Scales the values in place so that they add up to 1, as {1, 3} becomes {0.25, 0.75}. The total
// is taken before the first division and must not be zero.
void Statistics::probabilitynormalize(Series* data) {
  const double total = accumulate(data);
  for (double& x : *data) {
    x /= total;
  }
}

double Statistics::autocorr(const Series* data, int lag) {
  const double mean = average(data);
  const double var = variance(data);
  // The lag is checked before the unsigned subtraction, which would otherwise wrap. A lag equal to
  // the size passes, leaves no pairs and ends in 0 / 0, again NaN.
  if (lag < 0 || static_cast<std::size_t>(lag) > data->size()) {
    return kNaN;
  }
  const std::size_t m = data->size() - static_cast<std::size_t>(lag);
  const Series& x = *data;
  double total = 0.0;
  for (std::size_t i = 0; i < m; ++i) {
    total += ((x[i + static_cast<std::size_t>(lag)] - mean) * (x[i] - mean)) / var;
  }
  return total / static_cast<double>(m);
}
