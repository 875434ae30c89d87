#pragma once

// The random engine of the cover estimate and its integer draw, defined here bit for bit so that
// an estimate is reproduced by any compiler and standard library.

#include <bit>
#include <cstdint>

namespace rpcover {

// xoshiro256** (Blackman and Vigna, 2018), its four state words filled by four successive outputs
// of SplitMix64 started at the seed. Each call returns the next 64-bit output.
class CoverEngine {
 public:
  explicit CoverEngine(std::uint64_t seed);

  std::uint64_t operator()() {
    const std::uint64_t result = std::rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = std::rotl(state_[3], 45);
    return result;
  }

 private:
  std::uint64_t state_[4];
};

// Returns an integer uniform on 0 .. bound - 1, for 1 <= bound <= 2^32, by Lemire's multiply and
// reject: x is the high 32 bits of the next output and m = x * bound (64 bits); while the low 32
// bits of m are below (2^32 - bound) mod bound, x and m are drawn again; the draw is m >> 32. A
// bound of 1 still takes one output.
inline std::uint32_t draw_below(CoverEngine& engine, std::uint64_t bound) {
  std::uint64_t m = (engine() >> 32) * bound;
  if ((m & 0xFFFFFFFFu) < bound) [[unlikely]] {
    const std::uint64_t floor = ((std::uint64_t{1} << 32) - bound) % bound;
    while ((m & 0xFFFFFFFFu) < floor) m = (engine() >> 32) * bound;
  }
  return static_cast<std::uint32_t>(m >> 32);
}

}  // namespace rpcover
