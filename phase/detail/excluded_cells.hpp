#pragma once

// The cells of a recurrence plot whose vectors are both kept, when some are left out.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rpcover::detail {

// Returns the flags packed 64 to a word (bit b of word k for vector 64 k + b).
std::vector<std::uint64_t> packed_flags(std::span<const std::uint8_t> flags);

// Returns the cells (i, j) of the recurrence plot of excluded.size() vectors, both triangles,
// with |i - j| >= theiler and neither vector excluded. Counts the kept pairs at each distance
// inside the window by words: O(n / 64 * min(theiler, n)).
std::uint64_t included_cells(std::span<const std::uint8_t> excluded, std::size_t theiler);

}  // namespace rpcover::detail
