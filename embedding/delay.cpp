/*
 * Measures how strongly a series depends on its own shifted copy, by two independent routes.
 * Mutual information bins the samples once, then builds a histogram of pairs for each delay;
 * autocorrelation centres the samples once, then sums products for each delay. Both validate their
 * input before anything else, and both pick out candidate delays from the finished or growing
 * curve.
 */
#include "embedding/delay.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "embedding/detail/series_checks.hpp"

namespace rpcover {

namespace {

// Returns the bin of every sample: equal widths over [min, max], the maximum in the last bin.
std::vector<std::size_t> bin_indices(std::span<const double> series, std::size_t bins) {
  const auto [lo, hi] = std::minmax_element(series.begin(), series.end());
  const double range = *hi - *lo;
  std::vector<std::size_t> index(series.size(), 0);
  // A constant series stays wholly in bin 0, which also avoids dividing by a zero range.
  if (!(range > 0)) return index;
  const double per_unit = static_cast<double>(bins) / range;
  for (std::size_t t = 0; t < series.size(); ++t) {
    // With 4 bins over 0 to 8, per_unit is 0.5: sample 5 gives 2.5 and falls in bin 2, while the
    // maximum 8 gives 4 and is pulled back to bin 3.
    const double position = std::floor((series[t] - *lo) * per_unit);
    index[t] = std::min(bins - 1, static_cast<std::size_t>(std::max(0.0, position)));
  }
  return index;
}

// Returns the mutual information of the pairs (bin_t, bin_{t+tau}), t < N - tau.
double pair_information(const std::vector<std::size_t>& bin, std::size_t bins, std::size_t tau,
                        std::vector<double>& joint) {
  // The unsigned subtraction relies on tau being below the series length, which check_max_delay
  // has ensured.
  const std::size_t pairs = bin.size() - tau;
  // The joint table is shared by all delays, so the counts of the previous one must be wiped.
  std::fill(joint.begin(), joint.end(), 0.0);
  std::vector<double> first(bins, 0.0);
  std::vector<double> second(bins, 0.0);
  for (std::size_t t = 0; t < pairs; ++t) {
    joint[bin[t] * bins + bin[t + tau]] += 1;
    first[bin[t]] += 1;
    second[bin[t + tau]] += 1;
  }
  const double n = static_cast<double>(pairs);
  double information = 0;
  for (std::size_t a = 0; a < bins; ++a) {
    for (std::size_t b = 0; b < bins; ++b) {
      const double count = joint[a * bins + b];
      // Empty cells are skipped because zero times log of zero would give NaN; a filled cell has
      // both marginals at 1 or more. For 4 of 10 pairs with marginals 5 and 4, the term is 0.4 *
      // ln(40 / 20), about 0.277.
      if (count > 0) information += count / n * std::log(count * n / (first[a] * second[b]));
    }
  }
  return information;
}

}  // namespace

MutualInformation mutual_information(std::span<const double> series,
                                     const MutualInformationOptions& options) {
  // This also rules out an empty series, for which bin_indices would dereference the end iterator.
  detail::check_max_delay(series, options.max_delay);
  if (options.bins < 2) throw std::invalid_argument("bins must be 2 or more");
  const auto bins = static_cast<std::size_t>(options.bins);
  const std::vector<std::size_t> bin = bin_indices(series, bins);
  MutualInformation result;
  result.bins = options.bins;
  std::vector<double> joint(bins * bins);
  for (int tau = 0; tau <= options.max_delay; ++tau) {
    result.information.push_back(pair_information(bin, bins, static_cast<std::size_t>(tau), joint));
    report_progress(options.progress, static_cast<std::uint64_t>(tau) + 1,
                    static_cast<std::uint64_t>(options.max_delay) + 1);
  }
  const std::vector<double>& mi = result.information;
  // Both ends of the curve are left out, as they lack a neighbour on one side. The strict test on
  // the left and the loose one on the right report the start of a plateau: 2.0, 1.2, 1.2, 1.5
  // gives 1.
  for (std::size_t tau = 1; tau + 1 < mi.size(); ++tau) {
    if (mi[tau] < mi[tau - 1] && mi[tau] <= mi[tau + 1]) {
      result.first_minimum = static_cast<int>(tau);
      break;
    }
  }
  return result;
}

Autocorrelation autocorrelation(std::span<const double> series, int max_delay,
                                const ProgressCallback& progress) {
  detail::check_max_delay(series, max_delay);
  double mean = 0;
  for (double x : series) mean += x;
  mean /= static_cast<double>(series.size());
  std::vector<double> centred(series.size());
  double variance = 0;
  for (std::size_t t = 0; t < series.size(); ++t) {
    centred[t] = series[t] - mean;
    variance += centred[t] * centred[t];
  }
  if (!(variance > 0)) throw std::invalid_argument("series must not be constant");
  Autocorrelation result;
  const double inverse_e = std::exp(-1.0);
  for (int tau = 0; tau <= max_delay; ++tau) {
    const auto shift = static_cast<std::size_t>(tau);
    double sum = 0;
    for (std::size_t t = 0; t + shift < centred.size(); ++t) sum += centred[t] * centred[t + shift];
    // The divisor stays the sum over the whole series, although the numerator has fewer terms as
    // tau grows.
    const double r = sum / variance;
    result.correlation.push_back(r);
    // The optionals are set once and then kept. For correlations 1, 0.5, 0.3, -0.1 the fall below
    // 1/e is at 2 and the zero crossing at 3.
    if (tau >= 1 && !result.first_zero && r <= 0) result.first_zero = tau;
    if (!result.below_inverse_e && r < inverse_e) result.below_inverse_e = tau;
    report_progress(progress, static_cast<std::uint64_t>(tau) + 1,
                    static_cast<std::uint64_t>(max_delay) + 1);
  }
  return result;
}

}  // namespace rpcover
