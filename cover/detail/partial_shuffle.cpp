/*
 * Keeps only the displaced positions of a permutation in an open-addressed table, so a lookup that
 * stops at a free slot means the position still holds its own index. Each shuffle rebuilds the
 * table, and at reads what the latest one left.
 */
#include "cover/detail/partial_shuffle.hpp"

#include <algorithm>
#include <bit>

#include "toolbox/numeric_constants.hpp"

namespace rpcover::detail {

std::uint32_t PartialShuffle::slot_of(std::uint32_t p) const {
  const std::uint32_t mask = static_cast<std::uint32_t>(positions_.size() - 1);
  auto slot = static_cast<std::uint32_t>((p * kGoldenGamma) >> (64 - bits_));
  while (positions_[slot] != kEmpty && positions_[slot] != p) slot = (slot + 1) & mask;
  return slot;
}

std::uint32_t PartialShuffle::at(std::uint32_t p) const {
  const std::uint32_t slot = slot_of(p);
  return positions_[slot] == kEmpty ? p : entries_[slot];
}

void PartialShuffle::shuffle(std::uint32_t entries, DrawEngine& engine, std::span<int> out) {
  // Each step stores at most one position (j; position i is never read again), so the map stays
  // at most half full.
  const std::size_t size = std::bit_ceil(std::max<std::size_t>(16, 2 * out.size()));
  bits_ = std::countr_zero(size);
  positions_.assign(size, kEmpty);
  entries_.resize(size);
  for (std::uint32_t i = 0; i < out.size(); ++i) {
    const std::uint32_t j = i + draw_below(engine, entries - i);
    const std::uint32_t at_i = at(i);
    if (j == i) {
      out[i] = static_cast<int>(at_i);
      continue;
    }
    // With 5 entries, j = 3 at step 0 outputs 3 and stores 0 at position 3; j = 3 again at step 1
    // outputs that 0 and stores 1.
    const std::uint32_t slot = slot_of(j);
    out[i] = static_cast<int>(positions_[slot] == kEmpty ? j : entries_[slot]);
    positions_[slot] = j;
    entries_[slot] = at_i;
  }
}

}  // namespace rpcover::detail
