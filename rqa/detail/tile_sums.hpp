#pragma once

// The sums the sweep takes of a tile's 64 column words before following its lines.

#include <cstdint>
#include <vector>

namespace rpcover::detail {

struct TileSums {
  std::uint64_t cells = 0;     // set bits of all words
  std::uint64_t occupied = 0;  // bit p: word p is not 0
  std::uint64_t bottom = 0;    // bit p: bit 63 of word p
};

using TileSumsKernel = TileSums (*)(const std::uint64_t* words);

// Returns the sums of words[0, 64), one word at a time.
TileSums tile_sums_plain(const std::uint64_t* words);

// Returns the kernel for this processor: 512-bit vectors eight words at a time where it counts
// their bits (AVX-512 with VPOPCNTDQ), else 256-bit vectors four words at a time where it has
// AVX2, else tile_sums_plain. All give the same sums.
TileSumsKernel best_tile_sums_kernel();

// Returns every kernel this processor runs, tile_sums_plain first.
std::vector<TileSumsKernel> tile_sums_kernels();

}  // namespace rpcover::detail
