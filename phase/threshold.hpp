#pragma once

// How the recurrence threshold eps is chosen: fixed, as a factor of the input's standard
// deviation, or so that the plot has a given recurrence rate.

#include <cstddef>
#include <cstdint>
#include <span>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "toolbox/progress.hpp"

namespace rpcover {

// fixed: eps = value. std_factor: eps = value * sigma, sigma the population standard deviation
// (divided by the sample count) of all samples of all input columns pooled together.
// rate: eps such that the recurrent share of the plot's cells outside the Theiler window is
// the achievable rate nearest to q = value, found exactly (no sampling, O(N) memory whatever the
// ties: counting passes of 2^16 buckets, each spread over the keys of the bucket chosen before,
// narrow the distance at rank ceil(q * cells); a bucket of one distance ends the search, and the
// few candidates of a small bucket are sorted). Cells at equal distance are recurrent together,
// so the achievable rates are those at the distinct distances; when two are equally near q the
// lower one is taken. eps is the threshold closest to that distance on the side that gives the
// chosen rate (for the Euclidean norm, the eps whose square lies next to the squared distance).
// Every eps > 0 takes the cells at distance 0, so when the rank falls on them eps is the
// smallest positive distance (for <=, the eps just under it), a distance of the data rather
// than a value whose square underflows; when every distance is 0, the least eps whose
// threshold is a normal double (2^-511 for the Euclidean norm).
// max_fraction, mean_fraction: eps = value * the largest or the mean distance d(i, j) (in the
// plot's norm, not squared) over the plot's cells outside the Theiler window, every cell
// counted (both triangles), in one distance pass; the mean is summed strip by strip with
// compensation and the strips added in order, so it has the same bits for any thread count.
// neighbours, local_rate: no eps, but a plot of its own with the K nearest vectors of each
// column (K = value, or round(value * N) for a local rate; see phase/neighbour_plot.hpp and
// phase/neighbour_request.hpp); resolve_threshold refuses them.
// corridor: a fixed corridor, eps = value its outer edge and `inner` its inner edge
// (0 <= inner < value); the rule's eps_in (see RecurrenceRule) is set from it by rule_of.
enum class ThresholdMode {
  fixed,
  std_factor,
  rate,
  max_fraction,
  mean_fraction,
  neighbours,
  local_rate,
  corridor
};

struct Threshold {
  ThresholdMode mode = ThresholdMode::fixed;
  double value = 0;  // eps, the factor (of the deviation, largest or mean distance), q or K
  double inner = 0;  // the corridor's inner edge eps_in (the corridor mode only)
};

// The eps a threshold gives, and for the rate mode the recurrence rate achieved, counted
// exactly with that eps (NaN for the other modes).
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
// outside (0, 1] ("eps", "factor", "rate", "fraction"), for a standard deviation of 0, for a
// rate or a fraction of a plot without cells outside the window, for a fraction whose eps is
// not above 0 (all those distances 0) and for a corridor whose inner edge is not a finite
// number in [0, eps) ("eps_in"). See ThresholdMode for the rate mode's tie rule.
ResolvedThreshold resolve_threshold(const Threshold& threshold,
                                    std::span<const std::span<const double>> input,
                                    const PhaseSpace& space, Norm norm, Comparison comparison,
                                    const ThresholdOptions& options = {});

// Returns the eps of `threshold` for the recurrence plot of `space` with the vectors flagged in
// `excluded` (one flag per vector, 1: left out) out of every cell: the rate is the recurrent
// share of the cells outside the Theiler window whose two vectors are both kept, and the
// largest and mean distances are taken over those cells alone; the standard-deviation mode
// reads `input`, which should hold only the samples present. No flag set gives what
// resolve_threshold gives. Throws as resolve_threshold, naming "excluded" when it holds another
// number of flags than vectors, and for a rate or fraction whose every pair outside the Theiler
// window the flags leave out "every pair outside the Theiler window holds a vector left out for
// missing samples: ..." (checked before the value; a window that covers the whole plot keeps the
// generic "<rate|fraction> needs cells outside the Theiler window").
ResolvedThreshold resolve_threshold_excluding(const Threshold& threshold,
                                              std::span<const std::span<const double>> input,
                                              const PhaseSpace& space,
                                              std::span<const std::uint8_t> excluded, Norm norm,
                                              Comparison comparison,
                                              const ThresholdOptions& options = {});

// Returns the eps of `threshold` for the cross plot of `a` (rows) against `b` (columns), as
// resolve_threshold does for one space; `input` holds the columns of both series. The rate
// counts every cell (i, j) of the a.size x b.size plot with |i - j| >= options.theiler once
// (a cross plot has no mirror half). Throws as resolve_threshold, and for a rate when the
// spaces' dimensions differ.
ResolvedThreshold resolve_cross_threshold(const Threshold& threshold,
                                          std::span<const std::span<const double>> input,
                                          const PhaseSpace& a, const PhaseSpace& b, Norm norm,
                                          Comparison comparison,
                                          const ThresholdOptions& options = {});

}  // namespace rpcover
