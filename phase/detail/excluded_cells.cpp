/*
 * Counts ordered pairs of kept vectors outside a diagonal window by ANDing a packed bit set with
 * shifted copies of itself, 64 vectors at a time.
 */
#include "phase/detail/excluded_cells.hpp"

#include <algorithm>
#include <bit>

namespace rpcover::detail {

std::vector<std::uint64_t> packed_flags(std::span<const std::uint8_t> flags) {
  std::vector<std::uint64_t> words((flags.size() + 63) / 64, 0);
  for (std::size_t i = 0; i < flags.size(); ++i) {
    if (flags[i]) words[i / 64] |= std::uint64_t{1} << (i % 64);
  }
  return words;
}

std::uint64_t included_cells(std::span<const std::uint8_t> excluded, std::size_t theiler) {
  const std::size_t n = excluded.size();
  std::vector<std::uint64_t> kept = packed_flags(excluded);
  for (std::uint64_t& word : kept) word = ~word;
  // Inverting also set the bits past vector n - 1; left there, they would count as kept vectors.
  if (n % 64 != 0) kept.back() &= (std::uint64_t{1} << (n % 64)) - 1;
  // pairs(d): the kept vectors i whose vector i + d is kept too.
  const auto pairs = [&](std::size_t d) {
    const std::size_t whole = d / 64, bit = d % 64;
    std::uint64_t count = 0;
    for (std::size_t k = 0; k + whole < kept.size(); ++k) {
      std::uint64_t shifted = kept[k + whole] >> bit;
      // For d = 70, bits 6 to 63 come from word k + 1 and the rest from word k + 2. A shift by 64
      // is undefined, hence the test on bit.
      if (bit != 0 && k + whole + 1 < kept.size()) shifted |= kept[k + whole + 1] << (64 - bit);
      count += static_cast<std::uint64_t>(std::popcount(kept[k] & shifted));
    }
    return count;
  };
  const std::uint64_t count = pairs(0);
  std::uint64_t cells = count * count;
  if (theiler == 0) return cells;
  cells -= count;
  // Each distance occurs in both triangles. With vectors 0, 2, 3 kept of 4 and theiler 2: 9 - 3 -
  // 2 * 1 = 4.
  for (std::size_t d = 1; d < std::min(theiler, n); ++d) cells -= 2 * pairs(d);
  return cells;
}

}  // namespace rpcover::detail
