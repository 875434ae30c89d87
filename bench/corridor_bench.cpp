// The corridor threshold and the distance picture, each beside its floor in the same run
// (counter x_floor). A Roessler series (the generator's defaults, 1000 samples dropped),
// m = 3, tau = 6, Euclidean.
//
// BM_CorridorRqa: the measures of the corridor 0.6 <= d < 1.2, beside the measures of the
// plain plot at its outer edge (eps = 1.2): the corridor computes the same tiles with two
// comparisons per cell, and the blocks full at the inner edge are settled empty.
// BM_DistanceImage: the picture of the distances in 1000 x 1000 blocks, beside the floor of
// every distance of the upper triangle computed once with the same tile kernel and summed (in
// compared form: no square root).

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "bench/floor_ratio.hpp"
#include "phase/detail/recurrence_tile.hpp"
#include "phase/distance_image.hpp"
#include "rqa/rqa.hpp"
#include "signals/named_generators.hpp"
#include "toolbox/parallel.hpp"

namespace {

using namespace rpcover;

PhaseSpace roessler_space(std::size_t n) {
  const Series x =
      generate_named_series("roessler", static_cast<long long>(n + 12), {{"skip", 1000}}, 1);
  return embed(std::vector<double>(x.begin(), x.end()), {3, 6});
}

RqaOptions options_of(int threads) {
  RqaOptions o;
  o.threads = threads;
  return o;
}

void BM_CorridorRqa(benchmark::State& state) {
  const PhaseSpace space = roessler_space(static_cast<std::size_t>(state.range(0)));
  const int threads = static_cast<int>(state.range(1));
  const RecurrenceRule corridor{Norm::euclidean, Comparison::less, 1.2, 0.6};
  const RecurrenceRule plain{Norm::euclidean, Comparison::less, 1.2};
  RqaMeasures m;
  rpcover_bench::run_against_floor(
      state, [&] { m = rqa(space, corridor, options_of(threads)); },
      [&] { benchmark::DoNotOptimize(rqa(space, plain, options_of(threads))); });
  state.counters["RR"] = m.RR;
}
BENCHMARK(BM_CorridorRqa)
    ->Args({20000, 1})
    ->Args({100000, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The floor: the sum of the compared distances of the upper triangle, tile by tile.
double distance_sum_floor(const PhaseSpace& space, int threads) {
  const std::size_t n = space.size, strips = (n + 63) / 64;
  const auto kernel = detail::best_distance_tile_kernel();
  std::vector<double> sums(static_cast<std::size_t>(resolve_threads(threads)), 0);
  parallel_for(strips, threads, [&](std::size_t s, int worker) {
    std::vector<double> distances(64 * 64);
    double sum = 0;
    const std::size_t j0 = 64 * s, nc = std::min<std::size_t>(64, n - j0);
    for (std::size_t i0 = 0; i0 <= j0; i0 += 64) {
      const std::size_t nr = std::min<std::size_t>(64, n - i0);
      kernel({&space, &space, i0, nr, j0, nc}, Norm::euclidean, distances.data());
      for (std::size_t p = 0; p < nc; ++p) {
        for (std::size_t r = 0; r < nr; ++r) sum += distances[p * 64 + r];
      }
    }
    sums[static_cast<std::size_t>(worker)] += sum;
  });
  double total = 0;
  for (double v : sums) total += v;
  return total;
}

void BM_DistanceImage(benchmark::State& state) {
  const PhaseSpace space = roessler_space(static_cast<std::size_t>(state.range(0)));
  const int threads = static_cast<int>(state.range(1));
  rpcover_bench::run_against_floor(
      state,
      [&] {
        benchmark::DoNotOptimize(distance_image(space, space, Norm::euclidean, 1000, threads));
      },
      [&] { benchmark::DoNotOptimize(distance_sum_floor(space, threads)); });
}
BENCHMARK(BM_DistanceImage)
    ->Args({20000, 1})
    ->Args({100000, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
