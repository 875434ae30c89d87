/*
 * Supplies the seeding and the normal draw of the engine. Seeding rests on one mixing function
 * that advances its state through a reference, so repeated calls give successive outputs.
 */
#include "statistics/draw_engine.hpp"

#include <cmath>
#include <numbers>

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

DrawEngine::DrawEngine(std::uint64_t seed) {
  for (std::uint64_t& word : state_) word = split_mix(seed);
}

std::uint64_t stream_seed(std::uint64_t seed, std::uint64_t stream) {
  std::uint64_t state = seed;
  state = split_mix(state) ^ (stream * kGoldenGamma);
  return split_mix(state);
}

double draw_normal(DrawEngine& engine) {
  // Separate statements fix which output becomes u1; within a single expression the compiler could
  // choose the order, and a seed might not repeat.
  const double u1 = 1.0 - draw_unit(engine);
  const double u2 = draw_unit(engine);
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

}  // namespace rpcover
