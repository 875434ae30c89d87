// The cover estimate on the logistic map (r = 3.8, x0 = 0.1) at eps = 0.03, 30 inputs, 400
// trials, beside its floors: error_rate on a matrix built beforehand (N = 10^4) and the 31
// columns of one trial (N = 10^6). Peak memory is reported as peak_MB (the process's maximum
// resident set so far: run one N = 10^6 case alone with --benchmark_filter to read its own).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <map>
#include <numeric>
#include <vector>

#include "cover/cover_estimate.hpp"
#include "cover/trial_columns.hpp"
#include "phase/column_kernel.hpp"
#include "recurrence/embedding.hpp"
#include "recurrence/error_rate.hpp"
#include "signals/deterministic_series.hpp"

namespace {

constexpr int kInputs = 30;
constexpr int kTrials = 400;
constexpr double kEps = 0.03;
const rpcover::RecurrenceRule kRule{rpcover::Norm::maximum, rpcover::Comparison::less, kEps};

const rpcover::PhaseSpace& logistic_space(int n) {
  static std::map<int, rpcover::PhaseSpace> spaces;
  auto found = spaces.find(n);
  if (found == spaces.end()) {
    found = spaces.emplace(n, rpcover::embed(setchaos_logistic(n, 3.8, 0.1))).first;
  }
  return found->second;
}

double peak_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Arguments: N, threads.
void BM_CoverError(benchmark::State& state) {
  const rpcover::PhaseSpace& space = logistic_space(static_cast<int>(state.range(0)));
  rpcover::CoverOptions options;
  options.inputs = kInputs;
  options.trials = kTrials;
  options.threads = static_cast<int>(state.range(1));
  double rate = 0;
  for (auto _ : state) {
    rate = rpcover::cover_error(space, kRule, options).mean_error_over_n;
    benchmark::DoNotOptimize(rate);
  }
  state.counters["error_over_n"] = rate;
  state.counters["peak_MB"] = peak_megabytes();
}

// The floor at N = 10^4: the classic estimate on its matrix, built beforehand.
void BM_ErrorRateOnBuiltMatrix(benchmark::State& state) {
  RecurrenceMatrix m =
      recurrenceplot_embed(setchaos_logistic(static_cast<int>(state.range(0)), 3.8, 0.1), kEps);
  for (auto _ : state) benchmark::DoNotOptimize(error_rate(m, kInputs, kTrials));
}

// The draws of 400 trials alone (k steps of a fresh shuffle each).
void BM_DrawTrials(benchmark::State& state) {
  rpcover::CoverOptions options;
  options.inputs = kInputs;
  options.trials = kTrials;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        rpcover::draw_cover_trials(static_cast<std::size_t>(state.range(0)), options));
  }
}

// The floor at N = 10^6: the 31 packed columns of one trial, from the sorted order (as the
// estimate reads them) or from the dense kernel.
void BM_ColumnsOfOneTrial(benchmark::State& state) {
  const rpcover::PhaseSpace& space = logistic_space(static_cast<int>(state.range(0)));
  const rpcover::detail::TrialColumns source(space, kRule,
                                             state.range(1) != 0
                                                 ? rpcover::detail::TrialMethod::sorted_bits
                                                 : rpcover::detail::TrialMethod::dense);
  std::vector<unsigned char> packed(rpcover::packed_column_bytes(space.size));
  for (auto _ : state) {
    for (int c = 0; c <= kInputs; ++c) {
      source.column(static_cast<int>((c * 7919ULL) % space.size), packed);
      benchmark::DoNotOptimize(packed.data());
    }
  }
}

BENCHMARK(BM_CoverError)->Args({10000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ErrorRateOnBuiltMatrix)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawTrials)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColumnsOfOneTrial)
    ->Args({1000000, 1})
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoverError)
    ->Args({1000000, 1})
    ->Args({1000000, 2})
    ->Args({1000000, 4})
    ->Args({1000000, 8})
    ->Args({1000000, 15})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
