#pragma once

// Splits of a run of work into consecutive shares, one per rank.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace rpcover::cli {

// The units [begin, end) of one share.
struct UnitRange {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t size() const { return end - begin; }
  bool empty() const { return begin == end; }
};

// Returns `parts` consecutive ranges covering [0, count) whose sizes differ by at most one
// (the larger ones last). parts must be at least 1.
std::vector<UnitRange> even_ranges(std::size_t count, std::size_t parts);

// Returns `parts` consecutive ranges covering [0, units) of nearly equal cost: share r ends at
// the unit boundary whose cost is nearest to r + 1 parts of the total, where prefix_cost(u)
// is the cost of units [0, u), non-decreasing with prefix_cost(0) = 0. No share is off its
// ideal by more than one unit's cost; a share may be empty when units are few. parts must be
// at least 1.
std::vector<UnitRange> balanced_ranges(
    std::size_t units, std::size_t parts,
    const std::function<std::uint64_t(std::size_t unit)>& prefix_cost);

}  // namespace rpcover::cli
