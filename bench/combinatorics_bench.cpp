// Binomial coefficients modulo 2^32: the cost grows with min(r, n - r), not
// with the value, so central coefficients of large n stay cheap.

#include "toolbox/toolbox.hpp"

#include <benchmark/benchmark.h>

namespace {

void BM_CentralCombination(benchmark::State& state) {
  C c;
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.combination(n, n / 2));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CentralCombination)->RangeMultiplier(16)->Range(40, 40 << 16)->Complexity();

}  // namespace

BENCHMARK_MAIN();
