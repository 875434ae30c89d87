#pragma once

// Choosing the delay of an embedding: the auto mutual information and the autocorrelation of
// a series against its own shifted copy, for delays 0 ... max_delay.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "toolbox/progress.hpp"

namespace rpcover {

struct MutualInformationOptions {
  int max_delay = 100;          // tau_max >= 1, below the series length
  int bins = 16;                // equal-width bins per axis, >= 2
  ProgressCallback progress{};  // after each tau (tau + 1, max_delay + 1); false: Cancelled
};

// The auto mutual information I(tau) in nats, indexed by tau = 0 ... max_delay, and its first
// local minimum (none within max_delay when the curve has none).
struct MutualInformation {
  int bins = 0;
  std::vector<double> information;
  std::optional<int> first_minimum;
};

// Returns I(tau) = sum over bins a, b of p_ab ln(p_ab / (p_a p_b)) for tau = 0 ... max_delay,
// estimated from a histogram: `bins` equal-width bins span [min, max] of the whole series
// (sample x falls in bin floor((x - min) / (max - min) * bins), the maximum in the last bin);
// p_ab counts the pairs (x_t, x_{t+tau}), t = 0 ... N - tau - 1, and p_a, p_b are the
// marginals of those same pairs. I(0) is the entropy of the binned series; a constant series
// gives 0 throughout. The first local minimum is the first tau in 1 ... max_delay - 1 with
// I(tau) < I(tau - 1) and I(tau) <= I(tau + 1). Throws std::invalid_argument naming the
// parameter for max_delay < 1, max_delay >= N, bins < 2, and for a non-finite sample.
MutualInformation mutual_information(std::span<const double> series,
                                     const MutualInformationOptions& options = {});

// The autocorrelation r(tau), indexed by tau = 0 ... max_delay (r(0) = 1), its first zero
// crossing and its first fall below 1/e, each none when the curve does not get there within
// max_delay.
struct Autocorrelation {
  std::vector<double> correlation;
  std::optional<int> first_zero;
  std::optional<int> below_inverse_e;
};

// Returns r(tau) = sum_{t < N - tau} (x_t - mean)(x_{t+tau} - mean) / sum_t (x_t - mean)^2, the
// mean over the whole series (the biased estimate, which keeps |r| <= 1). The first zero
// crossing is the first tau >= 1 with r(tau) <= 0; the fall below 1/e the first tau with
// r(tau) < 1/e. Throws std::invalid_argument naming the parameter for max_delay < 1,
// max_delay >= N, a non-finite sample and a constant series (r is undefined).
// `progress` is called after each tau as in MutualInformationOptions.
Autocorrelation autocorrelation(std::span<const double> series, int max_delay = 100,
                                const ProgressCallback& progress = {});

}  // namespace rpcover
