#include "rqa/detail/tile_sums.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <iostream>
#include <random>
#include <vector>

#include "toolbox/cpu_features.hpp"

namespace {

using namespace rpcover::detail;

// The sums bit by bit.
TileSums reference_sums(const std::uint64_t* words) {
  TileSums s;
  for (unsigned p = 0; p < 64; ++p) {
    for (unsigned b = 0; b < 64; ++b) {
      const std::uint64_t bit = (words[p] >> b) & 1;
      s.cells += bit;
      s.occupied |= bit << p;
      if (b == 63) s.bottom |= bit << p;
    }
  }
  return s;
}

// Tiles from empty to full, with words of single bits, of the top bit alone and all ones, so
// that every nibble value, sign and zero test is met in every lane.
TEST(TileSums, KernelsGiveTheSumsBitByBit) {
  const struct {
    const char* name;
    bool available;
    TileSumsKernel kernel;
  } kernels[] = {{"plain", true, tile_sums_plain},
                 {"avx2", rpcover::cpu_has_avx2(), tile_sums_avx2},
                 {"avx512", tile_sums_avx512_available(), tile_sums_avx512},
                 {"best", true, best_tile_sums_kernel()}};
  for (const auto& k : kernels) {
    if (!k.available) std::cout << "skipping the " << k.name << " kernel: not on this processor\n";
  }
  std::mt19937_64 engine(25);
  std::vector<std::uint64_t> words(64);
  for (int trial = 0; trial < 400; ++trial) {
    const int kind = trial % 5;
    for (auto& w : words) {
      const std::uint64_t r = engine();
      switch (kind) {
        case 0:
          w = r & engine() & engine();
          break;  // sparse
        case 1:
          w = r | engine();
          break;  // dense
        case 2:
          w = (r & 3) == 0 ? 0 : r;
          break;  // mixed with empty words
        case 3:
          w = std::uint64_t{1} << (r % 64);
          break;  // one bit each
        default:
          w = (r & 1) ? ~std::uint64_t{0} : (r & 2) ? std::uint64_t{1} << 63 : 0;
      }
    }
    const TileSums want = reference_sums(words.data());
    for (const auto& [name, available, kernel] : kernels) {
      if (!available) continue;
      const TileSums got = kernel(words.data());
      EXPECT_EQ(got.cells, want.cells) << name << " trial " << trial;
      EXPECT_EQ(got.occupied, want.occupied) << name << " trial " << trial;
      EXPECT_EQ(got.bottom, want.bottom) << name << " trial " << trial;
    }
  }
}

}  // namespace
