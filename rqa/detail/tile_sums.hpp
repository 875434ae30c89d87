#pragma once

// The sums the sweep takes of a tile's 64 column words before following its lines.

#include <cstdint>

namespace rpcover::detail {

struct TileSums {
  std::uint64_t cells = 0;     // set bits of all words
  std::uint64_t occupied = 0;  // bit p: word p is not 0
  std::uint64_t bottom = 0;    // bit p: bit 63 of word p
};

using TileSumsKernel = TileSums (*)(const std::uint64_t* words);

// Returns the sums of words[0, 64), one word at a time.
TileSums tile_sums_plain(const std::uint64_t* words);

// Four words a vector with AVX2; only valid where cpu_has_avx2().
TileSums tile_sums_avx2(const std::uint64_t* words);

// Eight words a vector with AVX-512 and its bit count; only valid where
// tile_sums_avx512_available().
TileSums tile_sums_avx512(const std::uint64_t* words);

// True when this processor runs tile_sums_avx512.
bool tile_sums_avx512_available();

// Returns the kernel for this processor: AVX-512, else AVX2, else tile_sums_plain. All give
// the same sums.
TileSumsKernel best_tile_sums_kernel();

}  // namespace rpcover::detail
