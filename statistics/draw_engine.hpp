#pragma once

// The library's seeded random engine and its draws, defined here bit for bit so that a result
// drawn from a seed is reproduced by any compiler and standard library.

#include <bit>
#include <cstdint>

namespace rpcover {

// xoshiro256** (Blackman and Vigna, 2018), its four state words filled by four successive outputs
// of SplitMix64 started at the seed. Each call returns the next 64-bit output.
class DrawEngine {
 public:
  explicit DrawEngine(std::uint64_t seed);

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

// Returns the seed of stream `stream` of `seed`: SplitMix64's output mixing applied to seed,
// the result XORed with stream * 0x9E3779B97F4A7C15 (mod 2^64) and mixed again. Streams of one
// seed start engines with unrelated states, so work item k seeded with stream_seed(seed, k)
// draws the same numbers whichever thread runs it and in whichever order.
std::uint64_t stream_seed(std::uint64_t seed, std::uint64_t stream);

// Returns an integer uniform on 0 .. bound - 1, for 1 <= bound <= 2^32, by Lemire's multiply and
// reject: x is the high 32 bits of the next output and m = x * bound (64 bits); while the low 32
// bits of m are below (2^32 - bound) mod bound, x and m are drawn again; the draw is m >> 32. A
// bound of 1 still takes one output.
inline std::uint32_t draw_below(DrawEngine& engine, std::uint64_t bound) {
  std::uint64_t m = (engine() >> 32) * bound;
  if ((m & 0xFFFFFFFFu) < bound) [[unlikely]] {
    const std::uint64_t floor = ((std::uint64_t{1} << 32) - bound) % bound;
    while ((m & 0xFFFFFFFFu) < floor) m = (engine() >> 32) * bound;
  }
  return static_cast<std::uint32_t>(m >> 32);
}

// Returns a double uniform on [0, 1): the high 53 bits of the next output times 2^-53.
inline double draw_unit(DrawEngine& engine) {
  return static_cast<double>(engine() >> 11) * 0x1.0p-53;
}

// Returns a standard normal variate by the Box-Muller transform of two draw_unit values u1, u2
// (u1 taken as 1 - u1, so that it lies in (0, 1]): sqrt(-2 ln u1) cos(2 pi u2). Two outputs
// per call; the sine half is not kept, so that every call takes the same outputs.
double draw_normal(DrawEngine& engine);

}  // namespace rpcover
