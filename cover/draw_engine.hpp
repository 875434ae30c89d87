#pragma once

// The random engine of the cover estimate and its integer draw, defined here bit for bit so that
// an estimate is reproduced by any compiler and standard library.

#include <cstdint>

namespace rpcover {

// xoshiro256** (Blackman and Vigna, 2018), its four state words filled by four successive outputs
// of SplitMix64 started at the seed. Each call returns the next 64-bit output.
class CoverEngine {
 public:
  explicit CoverEngine(std::uint64_t seed);

  std::uint64_t operator()();

 private:
  std::uint64_t state_[4];
};

// Returns an integer uniform on 0 .. bound - 1, for 1 <= bound <= 2^32, by Lemire's multiply and
// reject: x is the high 32 bits of the next output and m = x * bound (64 bits); while the low 32
// bits of m are below (2^32 - bound) mod bound, x and m are drawn again; the draw is m >> 32. A
// bound of 1 still takes one output.
std::uint32_t draw_below(CoverEngine& engine, std::uint64_t bound);

}  // namespace rpcover
