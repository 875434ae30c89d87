// The whole rate run (the eps of a recurrence rate of 0.01, then the measures at that eps)
// beside its floor, the measures at that eps given as a fixed threshold (counter x_floor; the
// goal is at most 4). The series is quantized as recordings are: a mixture of two sines and
// seeded noise in whole units (range(1) = 0, microvolt-like: every distance an integer, most
// cells tied) or in thousandths (range(1) = 1, millivolt-like: ties broken in the last bits of
// the distances). m = 1, Euclidean, w = 1, lmin = vmin = 2, all cores.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/floor_ratio.hpp"
#include "phase/threshold.hpp"
#include "rqa/rqa.hpp"

namespace {

using namespace rpcover;

std::vector<double> quantized_recording(std::size_t n, bool thousandths) {
  std::mt19937 engine(27);
  std::normal_distribution<double> noise(0, 20);
  std::vector<double> x(n);
  for (std::size_t k = 0; k < n; ++k) {
    const double t = static_cast<double>(k);
    const double units =
        std::round(900 * std::sin(0.05 * t) + 300 * std::sin(0.31 * t) + noise(engine));
    x[k] = thousandths ? units / 1000 : units;
  }
  return x;
}

void BM_RateRun(benchmark::State& state) {
  const std::vector<double> x =
      quantized_recording(static_cast<std::size_t>(state.range(0)), state.range(1) == 1);
  const PhaseSpace space = embed(x);
  const std::span<const double> cols[] = {x};
  RqaOptions options;
  options.lmin = options.vmin = 2;
  ResolvedThreshold resolved;
  RqaMeasures m;
  const auto measures_at = [&](double eps) {
    return rqa(space, {Norm::euclidean, Comparison::less, eps}, options);
  };
  rpcover_bench::run_against_floor(
      state,
      [&] {
        resolved = resolve_threshold({ThresholdMode::rate, 0.01}, cols, space, Norm::euclidean,
                                     Comparison::less, {options.theiler, 0, {}});
        m = measures_at(resolved.eps);
      },
      [&] { benchmark::DoNotOptimize(measures_at(resolved.eps)); });
  state.counters["RR"] = m.RR;
}

BENCHMARK(BM_RateRun)
    ->ArgsProduct({{27000, 54000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
