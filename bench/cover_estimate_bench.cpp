// The cover estimate on the logistic map (r = 3.8, x0 = 0.1) at eps = 0.03, 30 inputs, 400
// trials, beside its floors: error_rate on a matrix built beforehand (N = 10^4) and the 31
// columns of one trial (N = 10^6; 400 times it is the cost of computing every column). peak_MB
// is the process's peak resident set during the case alone (the peak is reset before it), the
// phase spaces the cases share included. On several coordinates, computed_share is the share of
// the trials' N * 31 * 400 distances the k-d tree computed.

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cover/cover_estimate.hpp"
#include "cover/detail/tree_columns.hpp"
#include "cover/detail/trial_columns.hpp"
#include "phase/column_kernel.hpp"
#include "recurrence/embedding.hpp"
#include "recurrence/error_rate.hpp"
#include "signals/deterministic_series.hpp"

namespace {

using rpcover::detail::TrialMethod;

constexpr int kInputs = 30;
constexpr int kTrials = 400;
constexpr double kEps = 0.03;
const rpcover::RecurrenceRule kRule{rpcover::Norm::maximum, rpcover::Comparison::less, kEps};

// The logistic map embedded with `dimension` coordinates (delay 1).
const rpcover::PhaseSpace& logistic_space(int n, int dimension = 1) {
  static std::map<std::pair<int, int>, rpcover::PhaseSpace> spaces;
  auto found = spaces.find({n, dimension});
  if (found == spaces.end()) {
    const Series x = setchaos_logistic(n + dimension - 1, 3.8, 0.1);
    found = spaces.emplace(std::pair(n, dimension), rpcover::embed(x, {dimension, 1})).first;
  }
  return found->second;
}

// Resets the peak resident set of the process to its current size (Linux).
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The peak resident set since the last reset, in MB (0 where /proc does not tell).
double peak_megabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

rpcover::CoverOptions bench_options(int threads) {
  rpcover::CoverOptions options;
  options.inputs = kInputs;
  options.trials = kTrials;
  options.threads = threads;
  return options;
}

// Returns the share of the distances of `trials`' columns that the k-d tree computes.
double computed_share(const rpcover::PhaseSpace& space,
                      const std::vector<rpcover::CoverTrial>& trials) {
  const rpcover::detail::TreeColumns tree(space, kRule);
  std::vector<rpcover::detail::TreeRun> runs;
  double computed = 0, all = 0;
  for (const rpcover::CoverTrial& trial : trials) {
    for (int j : trial.inputs)
      computed += static_cast<double>(tree.runs(static_cast<std::size_t>(j), runs));
    computed += static_cast<double>(tree.runs(static_cast<std::size_t>(trial.target), runs));
    all += static_cast<double>((trial.inputs.size() + 1) * space.size);
  }
  return computed / all;
}

// The whole estimate, as a caller makes it (the k-d tree built too). Arguments: N, threads,
// dimension.
void BM_CoverError(benchmark::State& state) {
  const rpcover::PhaseSpace& space =
      logistic_space(static_cast<int>(state.range(0)), static_cast<int>(state.range(2)));
  const rpcover::CoverOptions options = bench_options(static_cast<int>(state.range(1)));
  reset_peak();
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

// The 400 trials of the estimate counted by one method (0 dense, 1 sorted bits, 2 runs), the
// space prepared beforehand. Arguments: N, method, threads, dimension.
void BM_CoverTrials(benchmark::State& state) {
  const rpcover::PhaseSpace& space =
      logistic_space(static_cast<int>(state.range(0)), static_cast<int>(state.range(3)));
  const rpcover::detail::TrialColumns source(space, kRule,
                                             static_cast<TrialMethod>(state.range(1)));
  const rpcover::CoverOptions options = bench_options(static_cast<int>(state.range(2)));
  std::vector<rpcover::CoverTrial> trials = rpcover::draw_cover_trials(space.size, options);
  reset_peak();
  for (auto _ : state) {
    rpcover::detail::count_trials(source, trials, options.threads, {});
    benchmark::DoNotOptimize(trials.data());
  }
  state.counters["peak_MB"] = peak_megabytes();
  if (space.dimension > 1) state.counters["computed_share"] = computed_share(space, trials);
}

// The draws of 400 trials alone (k steps of a fresh shuffle each).
void BM_DrawTrials(benchmark::State& state) {
  const rpcover::CoverOptions options = bench_options(1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        rpcover::draw_cover_trials(static_cast<std::size_t>(state.range(0)), options));
  }
}

// The floor at N = 10^6: the 31 packed columns of one trial, set from the runs of the sorted
// order (1) or cell by cell by the dense kernel (0); with 400 x this at N = 10^4 and m = 3, the
// floor of the dense method there. Arguments: N, sorted, dimension.
void BM_ColumnsOfOneTrial(benchmark::State& state) {
  const rpcover::PhaseSpace& space =
      logistic_space(static_cast<int>(state.range(0)), static_cast<int>(state.range(2)));
  const rpcover::detail::TrialColumns source(
      space, kRule, state.range(1) != 0 ? TrialMethod::sorted_bits : TrialMethod::dense);
  std::vector<unsigned char> packed(rpcover::packed_column_bytes(space.size));
  for (auto _ : state) {
    for (int c = 0; c <= kInputs; ++c) {
      source.column(static_cast<int>((static_cast<std::size_t>(c) * 7919) % space.size), packed);
      benchmark::DoNotOptimize(packed.data());
    }
  }
}

BENCHMARK(BM_CoverError)->Args({10000, 1, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ErrorRateOnBuiltMatrix)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoverTrials)
    ->ArgNames({"n", "method", "threads", "m"})
    ->Args({10000, 2, 1, 1})
    ->Args({10000, 1, 1, 1})
    ->Args({10000, 0, 1, 1})
    ->Args({10000, 0, 1, 3})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawTrials)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColumnsOfOneTrial)
    ->ArgNames({"n", "sorted", "m"})
    ->Args({10000, 0, 3})
    ->Args({1000000, 1, 1})
    ->Args({1000000, 0, 1})
    ->Args({1000000, 0, 3})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoverError)
    ->Args({1000000, 1, 1})
    ->Args({1000000, 2, 1})
    ->Args({1000000, 4, 1})
    ->Args({1000000, 8, 1})
    ->Args({1000000, 15, 1})
    ->Args({1000000, 1, 3})
    ->Args({1000000, 15, 3})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoverTrials)
    ->ArgNames({"n", "method", "threads", "m"})
    ->Args({1000000, 2, 1, 1})
    ->Args({1000000, 2, 15, 1})
    ->Args({1000000, 1, 1, 1})
    ->Args({1000000, 1, 2, 1})
    ->Args({1000000, 1, 4, 1})
    ->Args({1000000, 1, 8, 1})
    ->Args({1000000, 1, 15, 1})
    ->Args({1000000, 2, 1, 3})
    ->Args({1000000, 2, 15, 3})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
