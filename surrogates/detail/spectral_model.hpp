#pragma once

// What the spectral surrogates need of the data, computed once: its transform, its amplitudes and
// its values in increasing order.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "statistics/draw_engine.hpp"
#include "surrogates/detail/real_fft.hpp"
#include "surrogates/surrogate_options.hpp"

namespace rpcover::detail {

// The iterations an IAAFT surrogate took and its final relative spectral error.
struct IaaftOutcome {
  int iterations = 0;
  double spectral_error = 0;
};

// The Fourier, AAFT and IAAFT surrogates of one series. Read-only once built: every method may be
// called from several threads at once, each with an engine of its own.
class SpectralModel {
 public:
  // Transforms `series` (N >= 1 finite values, not checked).
  explicit SpectralModel(std::span<const double> series);

  std::size_t size() const { return fft_.size(); }

  // Writes the data's bins with every phase drawn anew to `out` (N values). Bin 0 is kept (the
  // mean); bins 1 .. ceil(N / 2) - 1 keep their amplitude, their phase uniform on [0, 2 pi) (one
  // draw_unit each, in bin order); for even N the Nyquist bin, which must stay real for a real
  // result, keeps its magnitude with a sign drawn after them (one draw_below(2)).
  void fourier(DrawEngine& engine, std::span<double> out) const;

  // Writes an AAFT surrogate (Theiler et al. 1992, Physica D 58, 77): N normal draws sorted and
  // put in the rank order of the data (ties in index order), that series phase-randomised as
  // fourier does, and the data's values put in the rank order of the result.
  void aaft(DrawEngine& engine, std::span<double> out) const;

  // Writes an IAAFT surrogate (Schreiber and Schmitz 1996, Phys. Rev. Lett. 77, 635): it starts
  // from a random shuffle of the data (a Fisher-Yates shuffle by draw_below), then alternates the
  // amplitude step (every bin given the data's amplitude, its phase kept; a bin of amplitude 0
  // takes phase 0) and the rank step (the data's values put in the rank order of the result) as
  // IaaftOptions says. Returns the adjustments made and the spectral error of `out`. `progress`
  // is asked before each adjustment (returning false throws Cancelled).
  IaaftOutcome iaaft(DrawEngine& engine, const IaaftOptions& options, std::span<double> out,
                     const ProgressCallback& progress = {}) const;

  // Returns the relative spectral error of `x` (N values) against the data:
  // sqrt(sum_k (|Y_k| - |X_k|)^2 / sum_k |X_k|^2) over the bins k = 0 .. N / 2; NaN for a series
  // of zeros.
  double spectral_error(std::span<const double> x) const;

  // Writes the data's values in the rank order of `y`: out[i] is the value whose place among
  // the sorted data is the place of y[i] among the sorted y (ties in index order).
  void rank_adjust(std::span<const double> y, std::span<double> out) const;

 private:
  // Inverse-transforms `bins` (overwritten) into `out`, divided by N.
  void inverse_into(FftBuffer<std::complex<double>>& bins, std::span<double> out) const;

  RealFft fft_;
  std::vector<std::complex<double>> bins_;  // the data's transform
  std::vector<double> amplitudes_;          // |X_k|
  std::vector<double> sorted_;              // the data's values, increasing
  std::vector<std::uint32_t> order_;        // order_[p]: the index of the p-th smallest value
};

// Returns the indices of `values` (finite) in increasing order of value, ties (0 and -0 among
// them) in index order. O(N): a radix sort on the high bits of order-preserving keys, then an
// insertion pass on the full keys.
std::vector<std::uint32_t> rank_order(std::span<const double> values);

// Writes a uniformly random permutation of `values` to `out`: the Fisher-Yates shuffle from the
// last position down, position i swapped with draw_below(engine, i + 1).
void shuffle_values(std::span<const double> values, DrawEngine& engine, std::span<double> out);

}  // namespace rpcover::detail
