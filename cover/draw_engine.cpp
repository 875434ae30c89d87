#include "cover/draw_engine.hpp"

#include <bit>

namespace rpcover {

namespace {

std::uint64_t split_mix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

CoverEngine::CoverEngine(std::uint64_t seed) {
  for (std::uint64_t& word : state_) word = split_mix(seed);
}

std::uint64_t CoverEngine::operator()() {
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

std::uint32_t draw_below(CoverEngine& engine, std::uint64_t bound) {
  std::uint64_t m = (engine() >> 32) * bound;
  if ((m & 0xFFFFFFFFu) < bound) {
    const std::uint64_t floor = ((std::uint64_t{1} << 32) - bound) % bound;
    while ((m & 0xFFFFFFFFu) < floor) m = (engine() >> 32) * bound;
  }
  return static_cast<std::uint32_t>(m >> 32);
}

}  // namespace rpcover
