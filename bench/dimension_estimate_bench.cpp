// False nearest neighbours and Cao's E1/E2 for m = 1 ... 10 on the Lorenz x (dt 0.01, delay
// 16) on every core, beside the floor of an all-pairs scan for the same 21 nearest-neighbour
// searches (m = 1 ... 10 for the false neighbours, 1 ... 11 for Cao) at N = 10^4, also on
// every core. At N = 10^4 the ratio x_floor is tree against scan at the same size; at
// N = 10^5 the scan would take about 100 times its time at 10^4.

#include "bench/floor_ratio.hpp"
#include "embedding/cao.hpp"
#include "embedding/false_neighbours.hpp"
#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "signals/deterministic_series.hpp"
#include "toolbox/parallel.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int delay = 16;

std::vector<double> lorenz(long n) {
  return setchaos_lorentz(static_cast<int>(n), 10, 28, 8.0 / 3, 0.01, 1, 1, 1);
}

// The nearest neighbours of every vector at dimension d by scanning all pairs.
void scan_neighbours(const std::vector<double>& x, std::size_t d) {
  const rpcover::PhaseSpace space = rpcover::embed(x, {static_cast<int>(d), delay});
  const std::size_t count = x.size() - d * static_cast<std::size_t>(delay);
  std::vector<std::size_t> nearest(count);
  constexpr std::size_t block = 64;
  rpcover::parallel_for((count + block - 1) / block, 0, [&](std::size_t task, int) {
    for (std::size_t i = task * block; i < std::min(count, (task + 1) * block); ++i) {
      double best = 1e300;
      for (std::size_t j = 0; j < count; ++j) {
        if (j == i) continue;
        const double dist =
            rpcover::compared_distance(space, i, space, j, rpcover::Norm::euclidean);
        if (dist < best) {
          best = dist;
          nearest[i] = j;
        }
      }
    }
  });
  benchmark::DoNotOptimize(nearest.data());
}

void BM_FalseNeighboursAndCao(benchmark::State& state) {
  const std::vector<double> x = lorenz(state.range(0));
  const std::vector<double> small = lorenz(10000);
  rpcover_bench::run_against_floor(
      state,
      [&] {
        benchmark::DoNotOptimize(rpcover::false_nearest_neighbours(x, {.delay = delay}));
        benchmark::DoNotOptimize(rpcover::cao_dimension(x, {.delay = delay}));
      },
      [&] {
        for (std::size_t d = 1; d <= 10; ++d) scan_neighbours(small, d);
        for (std::size_t d = 1; d <= 11; ++d) scan_neighbours(small, d);
      });
}
BENCHMARK(BM_FalseNeighboursAndCao)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
