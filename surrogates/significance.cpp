/*
 * Ranks the data's measures among the same measures taken on surrogates and turns the ranks into
 * p-values. A run builds the generator, measures the data once, measures the surrogates in
 * parallel, then regroups the results from one record per surrogate to one column per measure and
 * tests each column. The middle and last stages are callable by themselves, so ranges of
 * surrogates can be measured apart and joined in surrogate order before the test.
 */
#include "surrogates/significance.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "surrogates/surrogate_generator.hpp"
#include "toolbox/numeric_constants.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover {

namespace {

// The four-iterator std::equal also compares lengths, so a surrogate with fewer or more measures
// fails too. significance_result relies on this when it indexes each surrogate's values by the
// data's positions.
void check_names(const std::vector<NamedValue>& data, const std::vector<NamedValue>& surrogate) {
  const bool same =
      std::equal(data.begin(), data.end(), surrogate.begin(), surrogate.end(),
                 [](const NamedValue& a, const NamedValue& b) { return a.name == b.name; });
  if (!same) {
    throw std::invalid_argument("measure names other measures on a surrogate than on the data");
  }
}

}  // namespace

ThresholdPolicy threshold_policy(const Threshold& threshold) {
  return threshold.mode == ThresholdMode::fixed || threshold.mode == ThresholdMode::corridor
             ? ThresholdPolicy::fixed
             : ThresholdPolicy::per_surrogate;
}

std::string_view threshold_policy_name(ThresholdPolicy policy) {
  switch (policy) {
    case ThresholdPolicy::fixed:
      return "fixed";
    case ThresholdPolicy::per_surrogate:
      return "per surrogate";
    case ThresholdPolicy::none:
      break;
  }
  return "none";
}

ResolvedThreshold resolve_on_series(const Threshold& threshold, std::span<const double> series,
                                    const PhaseSpace& space, Norm norm, Comparison comparison,
                                    std::size_t theiler) {
  // The span views the parameter itself as a list of one column, valid for the duration of this
  // call.
  return resolve_threshold(threshold, std::span(&series, 1), space, norm, comparison,
                           {theiler, 1, {}});
}

// Counts ranks in one pass and takes the deviation in a second, which needs the final mean. With
// 99 finite values all below the data, ge = 0 and le = 99, so p_greater = 1/100, p_less = 1 and
// p_two_sided = 0.02, the smallest two-sided value 99 surrogates can give.
MeasureTest measure_test(std::string name, double data, std::vector<double> values) {
  MeasureTest t;
  t.name = std::move(name);
  t.data = data;
  double sum = 0;
  std::size_t ge = 0, le = 0;
  for (const double v : values) {
    if (!std::isfinite(v)) continue;
    ++t.valid;
    sum += v;
    // A tie adds to both counts, so ge + le can exceed the number of valid values, and twice the
    // smaller p-value can exceed 1.
    ge += v >= data;
    le += v <= data;
  }
  const double k = static_cast<double>(t.valid);
  t.mean = t.valid > 0 ? sum / k : kNaN;
  double squares = 0;
  for (const double v : values) {
    if (std::isfinite(v)) squares += (v - t.mean) * (v - t.mean);
  }
  t.standard_deviation = t.valid > 1 ? std::sqrt(squares / (k - 1)) : kNaN;
  t.z = (data - t.mean) / t.standard_deviation;
  // A NaN fails both comparisons above, leaving ge and le at 0; without this branch NaN data would
  // get the smallest possible p-values.
  if (t.valid == 0 || std::isnan(data)) {
    t.p_less = t.p_greater = t.p_two_sided = kNaN;
    if (std::isnan(data)) t.z = kNaN;
  } else {
    t.p_greater = (static_cast<double>(ge) + 1) / (k + 1);
    t.p_less = (static_cast<double>(le) + 1) / (k + 1);
    t.p_two_sided = std::min(1.0, 2 * std::min(t.p_less, t.p_greater));
  }
  t.values = std::move(values);
  return t;
}

std::vector<SurrogateMeasures> measure_surrogates(const SurrogateGenerator& generator,
                                                  const MeasureFunction& measure, std::size_t begin,
                                                  std::size_t end, int threads,
                                                  const ProgressCallback& progress) {
  // Needs begin <= end, as the difference is unsigned. Slots count from 0 while surrogates keep
  // their global number: for begin = 50, slot 0 holds surrogate 50, the same one a full run would
  // make. The vector has its full size before the workers start, so they write to separate
  // elements without a lock.
  std::vector<SurrogateMeasures> out(end - begin);
  SharedProgress shared(progress, end - begin);
  const ProgressCallback within = shared.within();
  parallel_for(
      end - begin, threads,
      [&](std::size_t i, int) {
        const Surrogate s = generator.make(begin + i, within);
        out[i] = {measure(s.values), s.iterations, s.spectral_error};
      },
      shared.loop());
  return out;
}

SignificanceResult significance_result(const std::vector<NamedValue>& data,
                                       const std::vector<SurrogateMeasures>& surrogates,
                                       const SignificanceOptions& options) {
  const std::size_t count = surrogates.size();
  SignificanceResult result;
  result.method = options.surrogate.method;
  result.seed = options.surrogate.seed;
  result.surrogates = count;
  result.threshold_policy = options.threshold_policy;
  // Every surrogate's names are checked here, before the loop below reads any value by position.
  for (const SurrogateMeasures& s : surrogates) {
    check_names(data, s.values);
    result.iterations.push_back(s.iterations);
    result.spectral_error.push_back(s.spectral_error);
  }
  for (std::size_t m = 0; m < data.size(); ++m) {
    std::vector<double> column(count);
    for (std::size_t k = 0; k < count; ++k) column[k] = surrogates[k].values[m].value;
    result.measures.push_back(measure_test(data[m].name, data[m].value, std::move(column)));
  }
  return result;
}

SignificanceResult test_significance(std::span<const double> series, const MeasureFunction& measure,
                                     const SignificanceOptions& options) {
  if (options.surrogates < 1) throw std::invalid_argument("surrogates must be 1 or more");
  if (!measure) throw std::invalid_argument("measure must be a function");
  // The set-up and the surrogates are the two halves of the progress.
  SurrogateOptions setup = options.surrogate;
  // Only the copy gets the first-half progress; the second half below wraps the caller's own
  // callback from `options`, so the two stages are not nested.
  setup.progress = stage_progress(options.surrogate.progress, 0, 2);
  const SurrogateGenerator generator(series, setup);
  const std::vector<NamedValue> data = measure(series);
  return significance_result(
      data,
      measure_surrogates(generator, measure, 0, options.surrogates, options.surrogate.threads,
                         stage_progress(options.surrogate.progress, 1, 2)),
      options);
}

}  // namespace rpcover
