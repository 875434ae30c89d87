/*
 * Expands one seed into the engine's state: split_mix advances the seed by reference, so the four
 * words differ and cannot all be zero, a state xoshiro256** would never leave.
 */
#include "cover/draw_engine.hpp"

#include "toolbox/numeric_constants.hpp"

namespace rpcover {

namespace {

std::uint64_t split_mix(std::uint64_t& state) {
  std::uint64_t z = (state += kGoldenGamma);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

CoverEngine::CoverEngine(std::uint64_t seed) {
  for (std::uint64_t& word : state_) word = split_mix(seed);
}

}  // namespace rpcover
