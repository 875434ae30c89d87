// Binomial coefficients modulo 2^32: the cost grows with min(r, n - r), not
// with the value, so central coefficients of large n stay cheap. The floor is
// the plain wrapping product of as many factors, one multiplication a step;
// x_floor is the ratio of the two.

#include "bench/floor_ratio.hpp"
#include "toolbox/toolbox.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// Returns the wrapping 32-bit product (n - r + 1) ... n of r factors.
std::uint32_t falling_product(int n, int r) {
  std::uint32_t product = 1;
  for (int k = 1; k <= r; ++k) {
    product *= static_cast<std::uint32_t>(n - r + k);
  }
  return product;
}

void BM_CentralCombination(benchmark::State& state) {
  C c;
  const int n = static_cast<int>(state.range(0));
  int r = n / 2;
  rpcover_bench::run_against_floor(
      state,
      [&] {
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(c.combination(n, r));
      },
      [&] {
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(falling_product(n, r));
      });
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CentralCombination)->RangeMultiplier(16)->Range(40, 40 << 16)->Complexity();

}  // namespace

BENCHMARK_MAIN();
