// The embedding against the memory-write limit: a fresh N x N boolean matrix
// filled from a series, beside a fresh buffer of the same N^2 bytes, given the
// same huge-page advice, filled with memset. The ratio of the two times is the
// distance from memory speed.

#include "recurrence/embedding.hpp"
#include "recurrence/huge_pages.hpp"
#include "signals/deterministic_series.hpp"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

void BM_Embed(benchmark::State& state) {
  const Series x = setchaos_logistic(static_cast<int>(state.range(0)), 3.8, 0.1);
  for (auto _ : state) {
    RecurrenceMatrix m = recurrenceplot_embed(x, 0.03);
    benchmark::DoNotOptimize(m.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(0));
}

void BM_PlainFill(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0) * state.range(0));
  for (auto _ : state) {
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[bytes]);
    rpcover::detail::advise_huge_pages(buffer.get(), bytes);
    std::memset(buffer.get(), 1, bytes);
    benchmark::DoNotOptimize(buffer.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(bytes));
}

BENCHMARK(BM_Embed)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFill)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
