#include "cli/distributed/work_split.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using rpcover::cli::balanced_ranges;
using rpcover::cli::even_ranges;
using rpcover::cli::UnitRange;

// The ranges are consecutive, start at 0 and end at `units`.
void expect_cover(const std::vector<UnitRange>& ranges, std::size_t parts, std::size_t units) {
  ASSERT_EQ(ranges.size(), parts);
  std::size_t next = 0;
  for (const UnitRange& range : ranges) {
    EXPECT_EQ(range.begin, next);
    EXPECT_LE(range.begin, range.end);
    next = range.end;
  }
  EXPECT_EQ(next, units);
}

TEST(EvenRanges, SizesDifferByAtMostOne) {
  for (std::size_t count : {0u, 1u, 2u, 3u, 7u, 10u, 400u, 401u}) {
    for (std::size_t parts : {1u, 2u, 3u, 4u, 7u, 16u}) {
      SCOPED_TRACE(testing::Message() << count << " over " << parts);
      const auto ranges = even_ranges(count, parts);
      expect_cover(ranges, parts, count);
      for (const UnitRange& range : ranges) {
        EXPECT_GE(range.size(), count / parts);
        EXPECT_LE(range.size(), count / parts + 1);
      }
    }
  }
}

// Rows of the upper triangle of an n x n plot (row i holds n - 1 - i cells) as units, the
// shape the plot's work has, and seeded random costs including zero-cost and huge units.
TEST(BalancedRanges, EveryShareIsWithinOneUnitOfItsIdeal) {
  std::mt19937_64 engine(5);
  for (int trial = 0; trial < 200; ++trial) {
    const std::size_t units = trial < 100 ? static_cast<std::size_t>(trial) : 1 + engine() % 5000;
    std::vector<std::uint64_t> cost(units);
    for (std::size_t u = 0; u < units; ++u) {
      switch (trial % 3) {
        case 0:
          cost[u] = units - u;
          break;  // triangle rows
        case 1:
          cost[u] = engine() % 4 == 0 ? 0 : engine() % 1000;
          break;
        default:
          cost[u] = engine() % 50 == 0 ? 1u << 30 : 1;
          break;  // a few huge units
      }
    }
    std::vector<std::uint64_t> prefix(units + 1, 0);
    for (std::size_t u = 0; u < units; ++u) prefix[u + 1] = prefix[u] + cost[u];
    std::uint64_t largest = 0;
    for (const auto c : cost) largest = std::max(largest, c);
    for (std::size_t parts : {1u, 2u, 3u, 4u, 5u, 16u}) {
      SCOPED_TRACE(testing::Message() << "trial " << trial << ", " << parts << " parts");
      const auto ranges =
          balanced_ranges(units, parts, [&](std::size_t u) { return prefix.at(u); });
      expect_cover(ranges, parts, units);
      for (std::size_t r = 0; r + 1 < parts; ++r) {
        // The boundary after share r is the nearest one to its ideal.
        const double ideal = static_cast<double>(prefix[units]) * static_cast<double>(r + 1) /
                             static_cast<double>(parts);
        const double off = std::abs(static_cast<double>(prefix[ranges[r].end]) - ideal);
        EXPECT_LE(off, static_cast<double>(largest) / 2 + 1);
      }
    }
  }
}

TEST(BalancedRanges, TotalsNearTheTopOfTheWordDoNotOverflow) {
  const std::uint64_t big = std::uint64_t{1} << 62;
  const auto ranges = balanced_ranges(4, 3, [&](std::size_t u) { return big / 4 * u * 3; });
  expect_cover(ranges, 3, 4);
  EXPECT_EQ(ranges[0].end, 1u);
  EXPECT_EQ(ranges[1].end, 3u);
}

TEST(Ranges, ZeroPartsIsAnError) {
  EXPECT_THROW(even_ranges(3, 0), std::invalid_argument);
  EXPECT_THROW(balanced_ranges(3, 0, [](std::size_t u) { return u; }), std::invalid_argument);
}

}  // namespace
