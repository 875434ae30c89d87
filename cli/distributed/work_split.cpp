/*
 * Cuts a run of units into consecutive ranges, each starting where the one before ends, so no unit
 * is lost or taken twice. One split goes by the number of units, the other searches a running cost
 * for the boundaries.
 */
#include "cli/distributed/work_split.hpp"

#include <stdexcept>

namespace rpcover::cli {
namespace {

// Returns floor(total * r / parts) without overflow for totals up to 2^64.
std::uint64_t share_of(std::uint64_t total, std::size_t r, std::size_t parts) {
  // Quotient and remainder are scaled apart, so total * r is never formed: for total 10, r 3,
  // parts 4 this is 2 * 3 + 2 * 3 / 4 = 7, the floor of 7.5.
  return total / parts * r + total % parts * r / parts;
}

void check_parts(std::size_t parts) {
  if (parts == 0) throw std::invalid_argument("parts must be at least 1");
}

}  // namespace

std::vector<UnitRange> even_ranges(std::size_t count, std::size_t parts) {
  check_parts(parts);
  std::vector<UnitRange> ranges(parts);
  for (std::size_t r = 0; r < parts; ++r) {
    ranges[r] = {share_of(count, r, parts), share_of(count, r + 1, parts)};
  }
  return ranges;
}

std::vector<UnitRange> balanced_ranges(
    std::size_t units, std::size_t parts,
    const std::function<std::uint64_t(std::size_t unit)>& prefix_cost) {
  check_parts(parts);
  const std::uint64_t total = prefix_cost(units);
  std::vector<UnitRange> ranges(parts);
  std::size_t begin = 0;
  for (std::size_t r = 0; r + 1 < parts; ++r) {
    const std::uint64_t target = share_of(total, r + 1, parts);
    // The first boundary at or past the target, then the nearer of it and the one before.
    std::size_t low = begin;
    std::size_t high = units;
    while (low < high) {
      const std::size_t mid = low + (high - low) / 2;
      if (prefix_cost(mid) < target) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    std::size_t end = low;
    // When end > begin the search has found cost(end - 1) < target <= cost(end), so neither
    // unsigned difference wraps. A tie keeps the later boundary.
    if (end > begin && target - prefix_cost(end - 1) < prefix_cost(end) - target) --end;
    ranges[r] = {begin, end};
    begin = end;
  }
  ranges[parts - 1] = {begin, units};
  return ranges;
}

}  // namespace rpcover::cli
