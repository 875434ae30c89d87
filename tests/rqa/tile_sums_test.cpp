#include "rqa/detail/tile_sums.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <vector>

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
// that every nibble value, sign and zero test is met in every lane of every kernel the processor
// runs.
TEST(TileSums, KernelsGiveTheSumsBitByBit) {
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
    for (const TileSumsKernel kernel : tile_sums_kernels()) {
      const TileSums got = kernel(words.data());
      EXPECT_EQ(got.cells, want.cells) << "trial " << trial;
      EXPECT_EQ(got.occupied, want.occupied) << "trial " << trial;
      EXPECT_EQ(got.bottom, want.bottom) << "trial " << trial;
    }
  }
}

}  // namespace
