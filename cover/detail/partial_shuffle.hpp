#pragma once

// The first k entries of a uniform random permutation, in O(k) time and memory whatever the
// number of entries.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "statistics/draw_engine.hpp"

namespace rpcover::detail {

// The first steps of a Fisher-Yates shuffle of a fresh identity 0, 1, ..., C - 1, with the
// positions a step moved held in a small hash map: the other positions still hold their own
// index. After k steps the first k positions are exactly those the full shuffle would leave
// there, and positions k .. C - 1 hold the other entries.
class PartialShuffle {
 public:
  // Runs steps i = 0 .. out.size() - 1 on a fresh identity of `entries` entries (out.size() <=
  // entries < 2^31): step i takes j = i + draw_below(engine, entries - i) (one draw, so one or
  // more engine outputs) and swaps positions i and j. Writes positions 0 .. out.size() - 1 to
  // `out`.
  void shuffle(std::uint32_t entries, DrawEngine& engine, std::span<int> out);

  // Returns the entry at position p after the last shuffle, for out.size() <= p < entries of
  // that shuffle (the first positions are in its `out`).
  std::uint32_t at(std::uint32_t p) const;

 private:
  std::uint32_t slot_of(std::uint32_t p) const;

  // Open addressing on (position, entry) pairs; kEmpty marks a free slot.
  static constexpr std::uint32_t kEmpty = ~std::uint32_t{0};
  std::vector<std::uint32_t> positions_;
  std::vector<std::uint32_t> entries_;
  int bits_ = 0;
};

}  // namespace rpcover::detail
