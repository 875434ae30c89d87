// The literal search against the count-only path on the same searches, the
// count path against a plain read of the columns it reads, and a whole
// error_rate against the rand() calls of its shuffles; each reports its ratio
// to that floor as x_floor. Logistic map (r = 3.8, x0 = 0.1), threshold 0.03,
// 30 inputs.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "bench/floor_ratio.hpp"
#include "recurrence/embedding.hpp"
#include "recurrence/error_count.hpp"
#include "recurrence/error_rate.hpp"
#include "recurrence/search.hpp"
#include "signals/deterministic_series.hpp"

namespace {

constexpr int kInputs = 30;
constexpr int kDrawsPerBench = 64;

RecurrenceMatrix& matrix_of_side(int n) {
  static std::map<int, RecurrenceMatrix> matrices;
  auto found = matrices.find(n);
  if (found == matrices.end()) {
    found = matrices.emplace(n, recurrenceplot_embed(setchaos_logistic(n, 3.8, 0.1), 0.03)).first;
  }
  return found->second;
}

struct Draw {
  std::vector<int> inputs;
  int target;
};

// Fixed input sets and targets, the same for both search benchmarks.
std::vector<Draw> draws(int n) {
  std::mt19937 engine(1234);
  std::uniform_int_distribution<int> column(0, n - 1);
  std::vector<Draw> result(kDrawsPerBench);
  for (Draw& d : result) {
    d.inputs.resize(kInputs);
    for (int& k : d.inputs) k = column(engine);
    d.target = 1 + column(engine) % (n - 1);
  }
  return result;
}

// Returns the OR of every 8-byte word of the draw's input and target columns:
// a plain read of the bytes the count path reads, its floor.
std::uint64_t read_columns(const RecurrenceMatrix& m, const Draw& draw) {
  std::uint64_t folded = 0;
  const auto rows = static_cast<std::size_t>(m.rows());
  auto fold = [&](int column) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(m.col(column).data());
    for (std::size_t r = 0; r + 8 <= rows; r += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + r, 8);
      folded |= word;
    }
  };
  for (const int k : draw.inputs) {
    fold(k);
  }
  fold(draw.target);
  return folded;
}

// search_ex against the count path on the same draws: its floor is the count.
void BM_SearchEx(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const RecurrenceMatrix& m = matrix_of_side(n);
  const std::vector<Draw> d = draws(n);
  ErrorCountWorkspace workspace;
  std::size_t i = 0;
  std::size_t j = 0;
  rpcover_bench::run_against_floor(
      state,
      [&] {
        const Draw& draw = d[i++ % d.size()];
        Tokusin t = search_ex(m, draw.inputs, draw.target);
        benchmark::DoNotOptimize(t.error_count);
      },
      [&] {
        const Draw& draw = d[j++ % d.size()];
        benchmark::DoNotOptimize(search_error_count(m, draw.inputs, draw.target, workspace));
      });
}

void BM_ErrorCount(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const RecurrenceMatrix& m = matrix_of_side(n);
  const std::vector<Draw> d = draws(n);
  ErrorCountWorkspace workspace;
  std::size_t i = 0;
  std::size_t j = 0;
  rpcover_bench::run_against_floor(
      state,
      [&] {
        const Draw& draw = d[i++ % d.size()];
        benchmark::DoNotOptimize(search_error_count(m, draw.inputs, draw.target, workspace));
      },
      [&] { benchmark::DoNotOptimize(read_columns(m, d[j++ % d.size()])); });
}

// The shuffles of error_rate draw C - 1 rand() values per trial: their cost
// alone is the floor under any error_rate of that size.
void rand_calls_of_400_shuffles(long columns) {
  const long calls = 400 * (columns - 1);
  for (long i = 0; i < calls; ++i) benchmark::DoNotOptimize(std::rand());
}

void BM_ErrorRate400Trials(benchmark::State& state) {
  RecurrenceMatrix& m = matrix_of_side(static_cast<int>(state.range(0)));
  rpcover_bench::run_against_floor(
      state, [&] { benchmark::DoNotOptimize(error_rate(m, kInputs, 400)); },
      [&] { rand_calls_of_400_shuffles(state.range(0)); });
}

void BM_RandCallsOf400Shuffles(benchmark::State& state) {
  for (auto _ : state) rand_calls_of_400_shuffles(state.range(0));
}

void BM_EmbedSameMatrix(benchmark::State& state) {
  const Series x = setchaos_logistic(static_cast<int>(state.range(0)), 3.8, 0.1);
  for (auto _ : state) {
    RecurrenceMatrix m = recurrenceplot_embed(x, 0.03);
    benchmark::DoNotOptimize(m.data());
  }
}

BENCHMARK(BM_SearchEx)->Arg(500)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ErrorCount)->Arg(500)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ErrorRate400Trials)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandCallsOf400Shuffles)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmbedSameMatrix)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
