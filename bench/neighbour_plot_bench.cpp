// The measures of a plot of a fixed amount of neighbours (N = 10^5 vectors of the Lorenz x,
// dt 0.01, m = 3, delay 16, K = 100, Theiler window 1), neighbour search included, on every core,
// beside the floor of the plot of one eps of the same series at the same recurrence rate
// (eps chosen before the timing), also on every core: x_floor is what the neighbour search and
// the whole (asymmetric) sweep cost against the half sweep of a symmetric plot. The search and
// the sweep are also timed alone.

#include "bench/floor_ratio.hpp"
#include "phase/neighbour_plot.hpp"
#include "phase/phase_space.hpp"
#include "phase/threshold.hpp"
#include "rqa/neighbour_rqa.hpp"
#include "rqa/quantify.hpp"
#include "signals/deterministic_series.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr std::size_t kNeighbours = 100;

rpcover::PhaseSpace lorenz_space(long n) {
  const std::vector<double> x =
      setchaos_lorentz(static_cast<int>(n + 32), 10, 28, 8.0 / 3, 0.01, 1, 1, 1);
  return rpcover::embed(x, {3, 16});
}

// The plot of one eps of the same recurrence rate as the neighbours', K / N.
rpcover::RecurrenceRule same_rate_rule(const rpcover::PhaseSpace& space) {
  const double rate = static_cast<double>(kNeighbours) / static_cast<double>(space.size);
  const rpcover::ResolvedThreshold resolved =
      rpcover::resolve_threshold({rpcover::ThresholdMode::rate, rate}, {}, space,
                                 rpcover::Norm::euclidean, rpcover::Comparison::less);
  return {rpcover::Norm::euclidean, rpcover::Comparison::less, resolved.eps};
}

void BM_NeighbourRqa(benchmark::State& state) {
  const rpcover::PhaseSpace space = lorenz_space(state.range(0));
  const rpcover::RecurrenceRule rule = same_rate_rule(space);
  rpcover_bench::run_against_floor(
      state,
      [&] {
        const rpcover::NeighbourPlot plot =
            rpcover::neighbour_plot(space, kNeighbours, rpcover::Norm::euclidean, 1, 0);
        benchmark::DoNotOptimize(rpcover::neighbour_rqa(plot));
      },
      [&] { benchmark::DoNotOptimize(rpcover::rqa(space, rule)); });
}

void BM_NeighbourSearch(benchmark::State& state) {
  const rpcover::PhaseSpace space = lorenz_space(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        rpcover::neighbour_plot(space, kNeighbours, rpcover::Norm::euclidean, 1, 0));
  }
}

void BM_NeighbourSweep(benchmark::State& state) {
  const rpcover::PhaseSpace space = lorenz_space(state.range(0));
  const rpcover::NeighbourPlot plot =
      rpcover::neighbour_plot(space, kNeighbours, rpcover::Norm::euclidean, 1, 0);
  for (auto _ : state) benchmark::DoNotOptimize(rpcover::neighbour_rqa(plot));
}

BENCHMARK(BM_NeighbourRqa)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NeighbourSearch)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NeighbourSweep)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
