// The measures of a series with gaps against those of the same series without: the Rossler x
// component of rqa_rossler_bench's protocol (m = 3, tau = 6, eps = 1.2, w = 1), with one sample
// in `gap` missing (range(1), 0: none), its vectors left out by rqa_excluding. Counter x_floor:
// the time over that of rqa() on the whole series in the same run (the floor: two sweeps make
// about 2); excluded: the vectors left out.

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <vector>

#include "bench/floor_ratio.hpp"
#include "bench/rossler_series.hpp"
#include "phase/missing_samples.hpp"
#include "rqa/rqa.hpp"

namespace {

using namespace rpcover;

using rpcover_bench::rossler_x;

void BM_RqaExcluding(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const std::size_t gap = static_cast<std::size_t>(state.range(1));
  const int threads = static_cast<int>(state.range(2));
  const EmbeddingOptions embedding{3, 6};
  const RecurrenceRule rule{Norm::euclidean, Comparison::less, 1.2};
  std::vector<double> x = rossler_x(n);
  const PhaseSpace whole = embed(x, embedding);
  for (std::size_t t = 0; gap > 0 && t < n; t += gap)
    x[t] = std::numeric_limits<double>::quiet_NaN();
  const std::span<const double> columns[] = {x};
  const PhaseSpace space = embed(filled_columns(columns)[0], embedding);
  const std::vector<std::uint8_t> excluded = excluded_vectors(missing_rows(columns), embedding);
  RqaOptions options;
  options.threads = threads;
  RqaMeasures m;
  rpcover_bench::run_against_floor(
      state, [&] { m = rqa_excluding(space, excluded, rule, options); },
      [&] { benchmark::DoNotOptimize(rqa(whole, rule, options)); });
  state.counters["excluded"] = static_cast<double>(m.excluded);
  state.counters["RR"] = m.RR;
}
BENCHMARK(BM_RqaExcluding)
    ->Args({20000, 0, 1})
    ->Args({20000, 1000, 1})
    ->Args({20000, 50, 1})
    ->Args({100000, 1000, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
