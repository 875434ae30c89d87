// The embedding against the memory-write limit: a fresh N x N boolean matrix
// filled from a series, beside a fresh buffer of the same N^2 bytes, given the
// same huge-page advice, filled with memset. BM_Embed reports the ratio of
// the two times as x_floor (its distance from memory speed); BM_PlainFill
// shows the floor's own time.

#include "bench/floor_ratio.hpp"
#include "recurrence/embedding.hpp"
#include "recurrence/huge_pages.hpp"
#include "signals/deterministic_series.hpp"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

// A fresh buffer of `bytes` bytes with the matrix's huge-page advice, filled
// with memset: the floor under any fill of a matrix of that size.
void plain_fill(std::size_t bytes) {
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[bytes]);
  rpcover::detail::advise_huge_pages(buffer.get(), bytes);
  std::memset(buffer.get(), 1, bytes);
  benchmark::DoNotOptimize(buffer.get());
  benchmark::ClobberMemory();
}

void BM_Embed(benchmark::State& state) {
  const Series x = setchaos_logistic(static_cast<int>(state.range(0)), 3.8, 0.1);
  const auto bytes = static_cast<std::size_t>(state.range(0) * state.range(0));
  rpcover_bench::run_against_floor(
      state,
      [&] {
        RecurrenceMatrix m = recurrenceplot_embed(x, 0.03);
        benchmark::DoNotOptimize(m.data());
      },
      [&] { plain_fill(bytes); });
  state.SetBytesProcessed(state.iterations() * static_cast<long>(bytes));
}

void BM_PlainFill(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0) * state.range(0));
  for (auto _ : state) {
    plain_fill(bytes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(bytes));
}

BENCHMARK(BM_Embed)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFill)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
