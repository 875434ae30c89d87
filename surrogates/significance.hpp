#pragma once

// Tests of significance: a set of measures on the data against the same measures on surrogates.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "phase/threshold.hpp"
#include "surrogates/surrogate_options.hpp"

namespace rpcover {

class SurrogateGenerator;

// One measure's value on a series.
struct NamedValue {
  std::string name;
  double value = 0;
};

// A set of measures: from a series (the data or a surrogate, same length) to its named values,
// the same names in the same order for every series. It is called from several threads at once
// and must be safe to (each call on one thread, e.g. threads = 1 in its own options).
using MeasureFunction = std::function<std::vector<NamedValue>(std::span<const double> series)>;

// How a measure function chooses its recurrence threshold on a surrogate: a fixed eps stays the
// same on every series; a rate or a factor of the standard deviation is resolved again on each
// series (resolve_on_series does so for every mode). none: the measures use no threshold.
enum class ThresholdPolicy { none, fixed, per_surrogate };

// Returns fixed for ThresholdMode::fixed and corridor, per_surrogate for the other modes.
ThresholdPolicy threshold_policy(const Threshold& threshold);

// Returns "none", "fixed" or "per surrogate".
std::string_view threshold_policy_name(ThresholdPolicy policy);

// Returns the threshold of `threshold` on one series and its phase space, as a measure function
// resolves it for each series it is given: resolve_threshold on that series alone, on one thread.
// A fixed eps comes back unchanged; the other modes follow the series. Throws as
// resolve_threshold.
ResolvedThreshold resolve_on_series(const Threshold& threshold, std::span<const double> series,
                                    const PhaseSpace& space, Norm norm, Comparison comparison,
                                    std::size_t theiler = 1);

struct SignificanceOptions {
  std::size_t surrogates = 99;  // K >= 1
  SurrogateOptions surrogate;   // method, seed and workers (surrogate.threads)
  ThresholdPolicy threshold_policy = ThresholdPolicy::none;  // copied to the result as told
};

// One measure against its surrogates. Only surrogates with a finite value count (`valid` of
// them, K' below); a data value that is NaN gives NaN statistics.
// - mean, standard_deviation: over the K' values, the deviation with divisor K' - 1 (NaN for
//   K' < 2);
// - z: (data - mean) / standard_deviation (infinite when the deviation is 0 and data differs);
// - p_greater = (r_ge + 1) / (K' + 1), r_ge the surrogates >= data (ties count against the
//   data): small when the data is unusually large; p_less likewise with r_le, the surrogates
//   <= data; p_two_sided = min(1, 2 min(p_less, p_greater)). With K' = 0 the p-values are NaN.
struct MeasureTest {
  std::string name;
  double data = 0;
  double mean = 0;
  double standard_deviation = 0;
  double z = 0;
  double p_less = 0;
  double p_greater = 0;
  double p_two_sided = 0;
  std::size_t valid = 0;
  std::vector<double> values;  // every surrogate's value, surrogate order (NaN ones kept)
};

struct SignificanceResult {
  SurrogateMethod method = SurrogateMethod::fourier;
  std::uint64_t seed = 0;
  std::size_t surrogates = 0;
  ThresholdPolicy threshold_policy = ThresholdPolicy::none;
  std::vector<MeasureTest> measures;   // in the order the measure function names them
  std::vector<int> iterations;         // per surrogate (iaaft; 0 otherwise)
  std::vector<double> spectral_error;  // per surrogate (NaN where the method has none)
};

// Returns the test of every measure of `measure` on `series` against options.surrogates
// surrogates (SurrogateGenerator with options.surrogate). The surrogates and their measures run
// on options.surrogate.threads workers, each surrogate's measures written to its own slot, so
// the result does not depend on the number of workers. options.surrogate.progress reports the
// generator's set-up, then the surrogates measured (each half of the run). Throws as
// SurrogateGenerator, and std::invalid_argument naming "surrogates" for K < 1 and "measure" for a
// measure function that is empty or names other measures on a surrogate than on the data.
SignificanceResult test_significance(std::span<const double> series, const MeasureFunction& measure,
                                     const SignificanceOptions& options);

// One surrogate's measures and what its method reported about it.
struct SurrogateMeasures {
  std::vector<NamedValue> values;
  int iterations = 0;
  double spectral_error = 0;
};

// Returns the measures of surrogates begin .. end - 1 of `generator`, on `threads` workers,
// each in its own slot (the result does not depend on the workers). The pieces of
// test_significance, for a caller that spreads the surrogates over processes. `progress`
// counts the surrogates measured and is asked within each (see SurrogateGenerator::make);
// returning false throws Cancelled.
std::vector<SurrogateMeasures> measure_surrogates(const SurrogateGenerator& generator,
                                                  const MeasureFunction& measure, std::size_t begin,
                                                  std::size_t end, int threads,
                                                  const ProgressCallback& progress = {});

// Returns the test of the data's measures against every surrogate's (in surrogate order), the
// method, seed and threshold policy taken from `options`. Throws std::invalid_argument naming
// "measure" when a surrogate's measures have other names than the data's.
SignificanceResult significance_result(const std::vector<NamedValue>& data,
                                       const std::vector<SurrogateMeasures>& surrogates,
                                       const SignificanceOptions& options);

// Returns the test statistics of one measure (name, data value and surrogate values), as
// MeasureTest says.
MeasureTest measure_test(std::string name, double data, std::vector<double> values);

}  // namespace rpcover
