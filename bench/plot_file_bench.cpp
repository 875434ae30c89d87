// The given plot's packing and file readers on large matrices, each beside the floor of moving
// the same bytes once (into fresh words for the packing, through the stream for the readers).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/floor_ratio.hpp"
#include "rqa/given_plot.hpp"
#include "rqa/plot_files.hpp"

namespace {

// Returns `count` random bytes (seeded).
std::string random_bytes(std::size_t count, unsigned seed) {
  std::mt19937_64 engine(seed);
  std::string out(count, '\0');
  for (char& c : out) c = static_cast<char>(engine() & 0xff);
  return out;
}

// Rows of n cells packed 8 a byte, as Python's packbits hands them over (n = 20000: 50 MB).
void BM_BitMatrixFromBytes(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::string packed = random_bytes(n * ((n + 7) / 8), 1);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(packed.data());
  // The floor: the words allocated and the bytes copied into them, which any packing does.
  rpcover_bench::run_against_floor(
      state, [&] { benchmark::DoNotOptimize(rpcover::bit_matrix_from_bytes(n, n, bytes)); },
      [&] {
        std::vector<std::uint64_t> words(n * ((n + 63) / 64));
        std::memcpy(words.data(), packed.data(), packed.size());
        benchmark::DoNotOptimize(words.data());
      });
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(packed.size()));
}

// An .npy file of n x n bools (n = 8000: 64 MB) or a raw PBM of n x n pixels, read from memory.
void BM_ReadFile(benchmark::State& state, bool npy) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::string file;
  if (npy) {
    std::string header = "{'descr': '|b1', 'fortran_order': False, 'shape': (" + std::to_string(n) +
                         ", " + std::to_string(n) + "), }";
    while ((10 + header.size() + 1) % 64 != 0) header += ' ';
    header += '\n';
    file = std::string("\x93NUMPY\x01\x00", 8);
    file += static_cast<char>(header.size() & 0xff);
    file += static_cast<char>(header.size() >> 8);
    file += header;
    std::string cells = random_bytes(n * n, 2);
    for (char& c : cells) c = static_cast<char>(c & 1);
    file += cells;
  } else {
    file = "P4\n" + std::to_string(n) + " " + std::to_string(n) + "\n" +
           random_bytes(n * ((n + 7) / 8), 3);
  }
  std::vector<char> copy(file.size());
  rpcover_bench::run_against_floor(
      state,
      [&] {
        std::istringstream in(file);
        benchmark::DoNotOptimize(rpcover::read_plot(in, file.size()));
      },
      [&] {
        std::istringstream in(file);
        in.read(copy.data(), static_cast<std::streamsize>(copy.size()));
        benchmark::DoNotOptimize(copy.data());
      });
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}

BENCHMARK(BM_BitMatrixFromBytes)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFile, npy, true)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFile, pbm, false)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
