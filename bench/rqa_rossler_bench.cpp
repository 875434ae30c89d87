// Recurrence quantification on the field's speed protocol: the x component of the Rossler
// system (a = b = 0.25, c = 4; forward Euler steps of 0.005, every 10th kept, so one sample per
// 0.05 time units; the first 1000 samples dropped), m = 3, tau = 6, Euclidean, eps = 1.2,
// w = 1, lmin = vmin = 2, N counted in samples.
//
// Each measure runs beside its floor in the same run (counter x_floor): a pass over the same
// upper triangle that only computes and compares every distance once, with the same tile
// kernel, counting the recurrent cells. BM_RqaThresholds16 reports x_one, its time over that
// of a single threshold. BM_RqaMemory reports the peak resident memory of the call beyond the
// phase space it is given (Linux peak-RSS reset; the series itself is freed before).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/floor_ratio.hpp"
#include "bench/rossler_series.hpp"
#include "phase/detail/block_bounds.hpp"
#include "phase/detail/recurrence_tile.hpp"
#include "rqa/rqa.hpp"
#include "signals/deterministic_series.hpp"
#include "signals/random_source.hpp"
#include "signals/stochastic_series.hpp"
#include "toolbox/parallel.hpp"

namespace {

using namespace rpcover;

using rpcover_bench::rossler_x;

const RecurrenceRule kRule{Norm::euclidean, Comparison::less, 1.2};

PhaseSpace protocol_space(std::size_t n) { return embed(rossler_x(n), {3, 6}); }

RqaOptions protocol_options(int threads) {
  RqaOptions o;
  o.theiler = 1;
  o.lmin = o.vmin = 2;
  o.threads = threads;
  return o;
}

// Counts the set bits of a tile with the processor's own bit count where it has one, as the
// sweep does.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("default", "popcnt")))
#endif
std::uint64_t
tile_bits(const std::uint64_t* words) {
  std::uint64_t c = 0;
  for (int p = 0; p < 64; ++p) c += static_cast<std::uint64_t>(std::popcount(words[p]));
  return c;
}

// The floor: every distance of the upper triangle outside the window computed and compared
// once with the sweep's own kernel; only the recurrent cells are counted.
std::uint64_t distance_floor(const PhaseSpace& space, std::size_t theiler, int threads,
                             const RecurrenceRule& rule = kRule) {
  const std::size_t n = space.size, strips = (n + 63) / 64;
  const auto kernel = detail::best_recurrence_tile_kernel();
  const double t = compared_threshold(rule);
  std::vector<std::uint64_t> counts(static_cast<std::size_t>(resolve_threads(threads)), 0);
  parallel_for(strips, threads, [&](std::size_t s, int worker) {
    std::uint64_t words[64];
    std::uint64_t c = 0;
    const std::size_t i0 = 64 * s, nr = std::min<std::size_t>(64, n - i0);
    for (std::size_t j0 = (i0 + theiler) / 64 * 64; j0 < n; j0 += 64) {
      kernel({&space, &space, i0, nr, j0, std::min<std::size_t>(64, n - j0)}, rule.norm,
             rule.comparison, t, words);
      c += tile_bits(words);
    }
    counts[static_cast<std::size_t>(worker)] += c;
  });
  std::uint64_t total = 0;
  for (std::uint64_t c : counts) total += c;
  return total;
}

// The share of the blocks of 8 x 8 cells of the upper triangle the sweep computes: those its
// bounds do not settle as empty or full.
double computed_share(const PhaseSpace& space, const RecurrenceRule& rule,
                      double* empty_tiles = nullptr) {
  const detail::BlockBounds bounds(space);
  const double t = compared_threshold(rule);
  std::uint64_t computed = 0, blocks = 0, empty = 0, tiles = 0;
  for (std::size_t i0 = 0; i0 < space.size; i0 += 64) {
    for (std::size_t j0 = i0; j0 < space.size; j0 += 64) {
      const detail::TileSpan tile{&space, &space,
                                  i0,     std::min<std::size_t>(64, space.size - i0),
                                  j0,     std::min<std::size_t>(64, space.size - j0)};
      detail::TilePlan plan;
      empty += !detail::plan_tile(bounds, bounds, tile, rule.norm, rule.comparison, t, plan);
      ++tiles;
      for (std::uint8_t c : plan.compute) computed += static_cast<std::uint64_t>(std::popcount(c));
      blocks += ((tile.nr + 7) / 8) * ((tile.nc + 7) / 8);
    }
  }
  if (empty_tiles) *empty_tiles = static_cast<double>(empty) / static_cast<double>(tiles);
  return static_cast<double>(computed) / static_cast<double>(blocks);
}

void BM_RqaRossler(benchmark::State& state) {
  const PhaseSpace space = protocol_space(static_cast<std::size_t>(state.range(0)));
  const int threads = static_cast<int>(state.range(1));
  RqaMeasures m;
  rpcover_bench::run_against_floor(
      state, [&] { m = rqa(space, kRule, protocol_options(threads)); },
      [&] { benchmark::DoNotOptimize(distance_floor(space, 1, threads)); });
  state.counters["RR"] = m.RR;
  state.counters["DET"] = m.DET;
  double empty = 0;
  state.counters["computed"] = computed_share(space, kRule, &empty);
  state.counters["empty_tiles"] = empty;
  state.counters["cells_per_s"] = benchmark::Counter(static_cast<double>(m.cells) / 2,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RqaRossler)
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({100000, 2})
    ->Args({100000, 4})
    ->Args({100000, 8})
    ->Args({100000, 15})
    ->Args({300000, 15})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// White noise (uniform on [0, 1), m = 3, tau = 1, eps = 0.26 for RR near 5 %): consecutive
// vectors are unrelated, so the bounds settle almost nothing and the sweep must cost no more
// than computing every distance and following the lines of a dense plot.
void BM_RqaWhiteNoise(benchmark::State& state) {
  mt.seed(1);
  const Series noise = setrandom(static_cast<int>(state.range(0)));
  const PhaseSpace space = embed(noise, {3, 1});
  const RecurrenceRule rule{Norm::euclidean, Comparison::less, 0.26};
  RqaMeasures m;
  rpcover_bench::run_against_floor(
      state, [&] { m = rqa(space, rule, protocol_options(1)); },
      [&] { benchmark::DoNotOptimize(distance_floor(space, 1, 1, rule)); });
  state.counters["RR"] = m.RR;
  state.counters["computed"] = computed_share(space, rule);
}
BENCHMARK(BM_RqaWhiteNoise)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_DistanceFloor(benchmark::State& state) {
  const PhaseSpace space = protocol_space(static_cast<std::size_t>(state.range(0)));
  const int threads = static_cast<int>(state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(distance_floor(space, 1, threads));
}
BENCHMARK(BM_DistanceFloor)
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({100000, 15})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// Returns the lines of all three histograms of `m`: the line ends a sweep of its plot meets
// are about twice as many.
double line_count(const RqaMeasures& m) {
  std::uint64_t lines = 0;
  for (const auto* h : {&m.histograms.diagonal, &m.histograms.vertical, &m.histograms.white}) {
    for (const std::uint64_t count : *h) lines += count;
  }
  return static_cast<double>(lines);
}

// Sixteen thresholds around the protocol's eps in one pass, against one threshold run right
// after it (counter x_one, read as a median with --benchmark_repetitions). Counter x_lines is
// the ratio of their lines: the work of any sweep that meets every line end of every threshold
// grows by that much, beside which x_one reads.
void BM_RqaThresholds16(benchmark::State& state) {
  const PhaseSpace space = protocol_space(static_cast<std::size_t>(state.range(0)));
  std::vector<double> eps;
  for (int k = 0; k < 16; ++k) eps.push_back(0.5 + 0.1 * k);
  const RqaOptions options = protocol_options(1);
  std::vector<RqaMeasures> all;
  RqaMeasures one;
  rpcover_bench::run_against_floor(
      state,
      [&] {
        all = rqa_thresholds(space, kRule, eps, options);
        benchmark::DoNotOptimize(all.data());
      },
      [&] {
        one = rqa(space, kRule, options);
        benchmark::DoNotOptimize(&one);
      });
  state.counters["x_one"] = state.counters["x_floor"];
  state.counters.erase("x_floor");
  double lines = 0;
  for (const RqaMeasures& m : all) lines += line_count(m);
  state.counters["x_lines"] = lines / std::max(line_count(one), 1.0);
}
BENCHMARK(BM_RqaThresholds16)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// Returns the peak resident memory of the process in MB since the last reset_peak_rss().
double peak_rss_mb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;  // kB
  }
  return 0;
}

// Sets the peak to the memory resident now (Linux: 5 written to clear_refs).
void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// N = 10^6 on all cores: the peak resident memory beyond what the process held with the
// series and phase space in place.
void BM_RqaMemory(benchmark::State& state) {
  const PhaseSpace space = protocol_space(static_cast<std::size_t>(state.range(0)));
  reset_peak_rss();
  const double before = peak_rss_mb();
  for (auto _ : state) benchmark::DoNotOptimize(rqa(space, kRule, protocol_options(0)));
  state.counters["space_MB"] = static_cast<double>(space.coordinates.size() * 8) / 1e6;
  state.counters["beyond_input_MB"] = peak_rss_mb() - before;
}
BENCHMARK(BM_RqaMemory)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// N = 10^7 (some ten minutes on 15 cores, and about 1 GB) runs only when the environment
// variable RPCOVER_BENCH_1E7 is set, so that a run of the whole file stays short.
const bool kLargeRegistered = [] {
  if (std::getenv("RPCOVER_BENCH_1E7") != nullptr) {
    benchmark::RegisterBenchmark("BM_RqaMemory", BM_RqaMemory)
        ->Arg(10000000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
