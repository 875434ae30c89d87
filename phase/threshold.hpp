#pragma once

// How the recurrence threshold eps is chosen: fixed, as a factor of the input's standard
// deviation, or so that the plot has a given recurrence rate.

#include <cstddef>
#include <span>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "toolbox/progress.hpp"

namespace rpcover {

enum class ThresholdMode { fixed, std_factor, rate };

struct Threshold {
  ThresholdMode mode = ThresholdMode::fixed;
  double value = 0;  // eps, the factor of the standard deviation, or the rate q in (0, 1]
};

// The eps a threshold gives, and for the rate mode the recurrence rate achieved (NaN for the
// other modes).
struct ResolvedThreshold {
  double eps = 0;
  double rate = 0;
};

// Settings of the rate search: the cells with |i - j| < theiler are left out of the rate.
struct ThresholdOptions {
  std::size_t theiler = 1;
  int threads = 0;  // 0: all cores
  ProgressCallback progress;
};

// Returns the eps of `threshold` for the plot of `space` under `norm` and `comparison`. `input`
// holds the columns the space was embedded from (the standard-deviation mode reads them).
// Throws std::invalid_argument naming the parameter for a value of 0 or below, NaN, or a rate
// outside (0, 1]. See the definition for the rate mode's tie rule.
ResolvedThreshold resolve_threshold(const Threshold& threshold,
                                    std::span<const std::span<const double>> input,
                                    const PhaseSpace& space, Norm norm, Comparison comparison,
                                    const ThresholdOptions& options = {});

}  // namespace rpcover
