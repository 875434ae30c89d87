// The command's input reader on a file of 10^6 lines, beside the floor of reading its bytes.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "cli/input_reader.hpp"

namespace {

constexpr int kLines = 1000000;

// Writes (once) a file of kLines lines of `columns` shortest-form doubles and returns its path.
std::string sample_file(int columns) {
  const std::string path =
      (std::filesystem::temp_directory_path() / fmt::format("rpcover-reader-bench-{}.txt", columns))
          .string();
  // A file left by an earlier run is reused unread. Its name carries only the column count, so
  // after a change to kLines, the seed or the number format the old file must be deleted first.
  if (std::filesystem::exists(path)) return path;
  std::mt19937_64 engine(1);
  std::normal_distribution<double> normal;
  std::string text;
  for (int i = 0; i < kLines; ++i) {
    for (int c = 0; c < columns; ++c) {
      if (c > 0) text += ',';
      text += fmt::format("{}", normal(engine));
    }
    text += '\n';
  }
  // Binary mode keeps each line end a single byte on every platform. The temporary stream closes
  // at the end of this statement, so the file is complete before its path is returned.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

void BM_ReadBytes(benchmark::State& state) {
  const std::string path = sample_file(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(rpcover::cli::read_source(path));
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_ReadColumns(benchmark::State& state) {
  const std::string path = sample_file(static_cast<int>(state.range(0)));
  rpcover::cli::ReaderOptions options;
  // Columns are requested by number as text, counted from 1: an argument of 3 gives "1", "2", "3".
  for (int c = 1; c <= state.range(0); ++c) options.columns.push_back(std::to_string(c));
  for (auto _ : state) benchmark::DoNotOptimize(rpcover::cli::read_columns(path, options));
  // An item is a line, whatever its number of columns.
  state.SetItemsProcessed(state.iterations() * kLines);
}

BENCHMARK(BM_ReadBytes)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadColumns)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
