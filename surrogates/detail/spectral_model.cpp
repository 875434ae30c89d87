#include "surrogates/detail/spectral_model.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <utility>

#include "toolbox/numeric_constants.hpp"

namespace rpcover::detail {

namespace {

// Returns a key that orders as the value does (0 and -0 alike): the sign bit flipped for a
// positive value, every bit for a negative one.
std::uint64_t order_key(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v);
  return bits >> 63 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// Writes the indices of `values` in increasing order of value, ties in index order: a stable
// least-significant-digit radix sort on the high 32 bits of the keys (three passes of 11 bits,
// a pass whose digit every key shares skipped), then an insertion pass on the full keys, which
// only moves values within the short runs that share their high bits. The buffers are reused.
class RankSorter {
 public:
  const std::vector<std::uint32_t>& order(std::span<const double> values) {
    const std::size_t n = values.size();
    keys_.resize(n);
    high_.resize(n);
    spare_high_.resize(n);
    order_.resize(n);
    spare_order_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      keys_[i] = order_key(values[i]);
      high_[i] = static_cast<std::uint32_t>(keys_[i] >> 32);
      order_[i] = static_cast<std::uint32_t>(i);
    }
    radix_sort_high();
    for (std::size_t p = 1; p < n; ++p) {
      const std::uint32_t i = order_[p];
      std::size_t q = p;
      while (q > 0 && keys_[order_[q - 1]] > keys_[i]) {
        order_[q] = order_[q - 1];
        --q;
      }
      order_[q] = i;
    }
    return order_;
  }

 private:
  void radix_sort_high() {
    const std::size_t n = high_.size();
    constexpr unsigned kBits = 11;
    constexpr unsigned kPasses = 3;
    constexpr std::uint32_t kMask = (1u << kBits) - 1;
    count_.assign(kPasses << kBits, 0);
    for (const std::uint32_t key : high_) {
      for (unsigned pass = 0; pass < kPasses; ++pass) {
        ++count_[(pass << kBits) + ((key >> (pass * kBits)) & kMask)];
      }
    }
    for (unsigned pass = 0; pass < kPasses; ++pass) {
      const unsigned shift = pass * kBits;
      std::uint32_t* bucket = count_.data() + (pass << kBits);
      if (bucket[(high_[0] >> shift) & kMask] == n) continue;
      std::uint32_t at = 0;
      for (std::uint32_t b = 0; b <= kMask; ++b) at += std::exchange(bucket[b], at);
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t slot = bucket[(high_[i] >> shift) & kMask]++;
        spare_high_[slot] = high_[i];
        spare_order_[slot] = order_[i];
      }
      high_.swap(spare_high_);
      order_.swap(spare_order_);
    }
  }

  std::vector<std::uint64_t> keys_;  // by index
  std::vector<std::uint32_t> high_, spare_high_, count_;
  std::vector<std::uint32_t> order_, spare_order_;
};

// Returns |z| as sqrt(re^2 + im^2): hypot's guard against overflow is not needed for finite
// data far below 1e150 and costs most of an iteration.
double magnitude_of(std::complex<double> z) { return std::sqrt(std::norm(z)); }

// Draws every phase of `bins` (of a transform of length n) anew, as SpectralModel::fourier says.
void randomize_phases(FftBuffer<std::complex<double>>& bins, std::size_t n, DrawEngine& engine) {
  for (std::size_t k = 1; 2 * k < n; ++k) {
    bins[k] = std::polar(magnitude_of(bins[k]), 2.0 * std::numbers::pi * draw_unit(engine));
  }
  if (n % 2 == 0 && n > 0) {
    const double magnitude = magnitude_of(bins[n / 2]);
    bins[n / 2] = draw_below(engine, 2) == 0 ? magnitude : -magnitude;
  }
}

}  // namespace

std::vector<std::uint32_t> rank_order(std::span<const double> values) {
  RankSorter sorter;
  return sorter.order(values);
}

SpectralModel::SpectralModel(std::span<const double> series)
    : fft_(series.size()), sorted_(series.begin(), series.end()), order_(rank_order(series)) {
  FftBuffer<double> real(size());
  FftBuffer<std::complex<double>> bins(fft_.bins());
  std::copy(series.begin(), series.end(), real.data());
  fft_.forward(real, bins);
  bins_.assign(bins.data(), bins.data() + fft_.bins());
  amplitudes_.resize(bins_.size());
  for (std::size_t k = 0; k < bins_.size(); ++k) amplitudes_[k] = magnitude_of(bins_[k]);
  for (std::size_t p = 0; p < order_.size(); ++p) sorted_[p] = series[order_[p]];
}

void SpectralModel::inverse_into(FftBuffer<std::complex<double>>& bins,
                                 std::span<double> out) const {
  FftBuffer<double> real(size());
  fft_.inverse(bins, real);
  const double scale = 1.0 / static_cast<double>(size());
  for (std::size_t i = 0; i < size(); ++i) out[i] = real[i] * scale;
}

void SpectralModel::fourier(DrawEngine& engine, std::span<double> out) const {
  FftBuffer<std::complex<double>> bins(fft_.bins());
  std::copy(bins_.begin(), bins_.end(), bins.data());
  randomize_phases(bins, size(), engine);
  inverse_into(bins, out);
}

void SpectralModel::rank_adjust(std::span<const double> y, std::span<double> out) const {
  const std::vector<std::uint32_t> order = rank_order(y);
  for (std::size_t p = 0; p < order.size(); ++p) out[order[p]] = sorted_[p];
}

namespace {

// Writes the data's values `sorted` in the rank order of `y`, as rank_adjust does.
void rank_adjust_with(RankSorter& sorter, std::span<const double> y,
                      const std::vector<double>& sorted, std::span<double> out) {
  const std::vector<std::uint32_t>& order = sorter.order(y);
  for (std::size_t p = 0; p < order.size(); ++p) out[order[p]] = sorted[p];
}

}  // namespace

void SpectralModel::aaft(DrawEngine& engine, std::span<double> out) const {
  const std::size_t n = size();
  std::vector<double> normal(n);
  for (double& g : normal) g = draw_normal(engine);
  std::sort(normal.begin(), normal.end());
  FftBuffer<double> real(n);
  for (std::size_t p = 0; p < n; ++p) real[order_[p]] = normal[p];
  FftBuffer<std::complex<double>> bins(fft_.bins());
  fft_.forward(real, bins);
  randomize_phases(bins, n, engine);
  std::vector<double> shaped(n);
  inverse_into(bins, shaped);
  rank_adjust(shaped, out);
}

double SpectralModel::spectral_error(std::span<const double> x) const {
  FftBuffer<double> real(size());
  FftBuffer<std::complex<double>> bins(fft_.bins());
  std::copy(x.begin(), x.end(), real.data());
  fft_.forward(real, bins);
  double miss = 0, power = 0;
  for (std::size_t k = 0; k < amplitudes_.size(); ++k) {
    const double d = magnitude_of(bins[k]) - amplitudes_[k];
    miss += d * d;
    power += amplitudes_[k] * amplitudes_[k];
  }
  return power > 0 ? std::sqrt(miss / power) : kNaN;
}

IaaftOutcome SpectralModel::iaaft(DrawEngine& engine, const IaaftOptions& options,
                                  std::span<double> out, const ProgressCallback& progress) const {
  const std::size_t n = size();
  shuffle_values(sorted_, engine, out);
  FftBuffer<double> real(n);
  FftBuffer<std::complex<double>> bins(fft_.bins());
  FftBuffer<double> shaped(n);
  std::vector<double> next(n);
  RankSorter sorter;
  double power = 0;
  for (double a : amplitudes_) power += a * a;
  IaaftOutcome outcome;
  for (;;) {
    std::copy(out.begin(), out.end(), real.data());
    fft_.forward(real, bins);
    double miss = 0;
    for (std::size_t k = 0; k < amplitudes_.size(); ++k) {
      const double magnitude = magnitude_of(bins[k]);
      const double d = magnitude - amplitudes_[k];
      miss += d * d;
      bins[k] = magnitude > 0 ? bins[k] * (amplitudes_[k] / magnitude)
                              : std::complex<double>(amplitudes_[k], 0);
    }
    outcome.spectral_error = std::sqrt(miss / power);
    if (outcome.iterations >= options.max_iterations ||
        outcome.spectral_error <= options.tolerance) {
      break;
    }
    report_progress(progress, static_cast<std::uint64_t>(outcome.iterations),
                    static_cast<std::uint64_t>(options.max_iterations));
    // The scale 1 / N does not change the ranks, so the rank step reads the raw inverse.
    fft_.inverse(bins, shaped);
    rank_adjust_with(sorter, std::span<const double>(shaped.data(), n), sorted_, next);
    ++outcome.iterations;
    const bool fixed = std::equal(next.begin(), next.end(), out.begin());
    std::copy(next.begin(), next.end(), out.begin());
    if (fixed) break;
  }
  return outcome;
}

void shuffle_values(std::span<const double> values, DrawEngine& engine, std::span<double> out) {
  std::copy(values.begin(), values.end(), out.begin());
  for (std::size_t i = out.size(); i > 1; --i) {
    std::swap(out[i - 1], out[draw_below(engine, i)]);
  }
}

}  // namespace rpcover::detail
