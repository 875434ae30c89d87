/*
 * Checks counting functions, subset and tuple generators, magic squares and coprime pairs against
 * listed values, and in places against a second way to the same answer, such as Pascal's rule or
 * std::gcd. Counts too large for 32 bits are expected to wrap modulo 2^32, so their references are
 * worked out in std::uint32_t, where wrapping is defined. Some functions report bad arguments on
 * standard output, so those calls run under gtest's capture.
 */
#include "toolbox/toolbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Subsets = std::vector<std::vector<int>>;

// Returns the number of lines f printed on standard output.
template <class F>
int printed_lines(F f, const std::string& line) {
  testing::internal::CaptureStdout();
  f();
  const std::string out = testing::internal::GetCapturedStdout();
  int count = 0;
  for (std::size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) {
    ++count;
  }
  // The output must be nothing but copies of the line; other text would make it longer than count
  // times the line.
  EXPECT_EQ(out.size(), static_cast<std::size_t>(count) * line.size()) << out;
  return count;
}

TEST(Combination, ListedValues) {
  C c;
  const int cases[][3] = {{5, 2, 10}, {10, 3, 120}, {3, 5, 0}, {0, 0, 1},          {-1, 0, 0},
                          {7, -1, 0}, {7, 7, 1},    {9, 1, 9}, {30, 15, 155117520}};
  for (const auto& k : cases) {
    EXPECT_EQ(c.combination(k[0], k[1]), k[2]) << k[0] << "," << k[1];
  }
}

TEST(Combination, MatchesPascalsRuleInWrapping32BitArithmetic) {
  C c;
  // Row n holds the combinations of n modulo 2^32. Each new row starts as all ones, which settles
  // both ends, and only the inner entries are sums of two neighbours above.
  std::vector<std::uint32_t> row{1};
  for (int n = 1; n <= 90; ++n) {
    std::vector<std::uint32_t> next(row.size() + 1, 1);
    for (std::size_t r = 1; r < row.size(); ++r) {
      next[r] = row[r - 1] + row[r];
    }
    row = next;
    for (int r = 0; r <= n; ++r) {
      ASSERT_EQ(c.combination(n, r), static_cast<int>(row[static_cast<std::size_t>(r)]))
          << n << "," << r;
    }
  }
  // The true value 137846528820 minus 32 * 4294967296 leaves 407575348.
  EXPECT_EQ(c.combination(40, 20), 407575348);
}

TEST(Permutation, ValuesAndMessageCount) {
  C c;
  const std::string line = "Error at permutation.\n";
  int value = -1;
  EXPECT_EQ(printed_lines([&] { value = c.permutation(5, 2); }, line), 0);
  EXPECT_EQ(value, 20);
  EXPECT_EQ(printed_lines([&] { value = c.permutation(5, 5); }, line), 0);
  EXPECT_EQ(value, 120);
  EXPECT_EQ(printed_lines([&] { value = c.permutation(5, 0); }, line), 0);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(printed_lines([&] { value = c.permutation(2, 3); }, line), 3);
  EXPECT_EQ(value, 0);
  // The value is -5 * -6 = 30, so a reported error does not always go with a result of 0.
  EXPECT_EQ(printed_lines([&] { value = c.permutation(-5, 2); }, line), 2);
  EXPECT_EQ(value, 30);
  EXPECT_EQ(printed_lines([&] { value = c.permutation(5, -1); }, line), 1);
  EXPECT_EQ(value, 0);
}

TEST(Permutation, WrapsModulo2To32) {
  C c;
  std::uint32_t expected = 1;
  for (int k = 0; k < 20; ++k) {
    expected *= static_cast<std::uint32_t>(100 - k);
  }
  EXPECT_EQ(c.permutation(100, 20), static_cast<int>(expected));
  // The product holds far more than 32 factors of two, so it is 0 modulo 2^32.
  EXPECT_EQ(c.permutation(2000000000, 2000000000), 0);
}

TEST(Factorial, WrapsAndReportsNegatives) {
  C c;
  EXPECT_EQ(c.factorial(0), 1u);
  EXPECT_EQ(c.factorial(1), 1u);
  EXPECT_EQ(c.factorial(12), 479001600u);
  // 13! is 6227020800, and taking off 4294967296 leaves this. 33! holds exactly 31 twos, so only
  // the top bit is left, and 34! adds one more and becomes 0.
  EXPECT_EQ(c.factorial(13), 1932053504u);
  EXPECT_EQ(c.factorial(33), 2147483648u);
  EXPECT_EQ(c.factorial(34), 0u);
  std::uint32_t value = 1;
  EXPECT_EQ(printed_lines([&] { value = c.factorial(-3); }, "Error at factorial.\n"), 1);
  EXPECT_EQ(value, 0u);
}

TEST(Subsets, NextMaskAndElements) {
  C c;
  // The result is the next larger mask with as many set bits: after 0110, or 6, comes 1001, or 9.
  EXPECT_EQ(c.gencomb_nextset(0b0011u), 0b0101u);
  EXPECT_EQ(c.gencomb_nextset(0b0110u), 0b1001u);
  EXPECT_EQ(c.gencomb_nextset(0b1000u), 0b10000u);
  EXPECT_EQ(c.gencomb_nextset(0u), 0u);
  // Bit i stands for element i + 1, and the second argument limits how many low bits are looked
  // at, so a limit of 2 drops the 4 from {1, 2, 4}.
  EXPECT_EQ(c.gencomb_addset(0b1011u, 4), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(c.gencomb_addset(0b1011u, 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(c.gencomb_addset(0x80000000u, 1000), (std::vector<int>{32}));
}

TEST(Subsets, AllSubsetsInMaskOrder) {
  C c;
  // The order is that of the masks 0011, 0101, 0110, 1001, 1010, 1100, so {2, 3} comes before {1,
  // 4}.
  EXPECT_EQ(c.generate_combination(4, 2),
            (Subsets{{1, 2}, {1, 3}, {2, 3}, {1, 4}, {2, 4}, {3, 4}}));
  EXPECT_EQ(c.generate_combination(3, 3), (Subsets{{1, 2, 3}}));
  // Choosing nothing gives one empty subset, while an impossible choice gives no subset at all.
  EXPECT_EQ(c.generate_combination(3, 0), (Subsets{{}}));
  EXPECT_EQ(c.generate_combination(0, 0), (Subsets{{}}));
  EXPECT_TRUE(c.generate_combination(3, 4).empty());
  EXPECT_TRUE(c.generate_combination(3, -1).empty());
  EXPECT_TRUE(c.generate_combination(-2, 0).empty());
  EXPECT_EQ(c.generate_combination(31, 31).size(), 1u);
  EXPECT_EQ(c.generate_combination(31, 30).size(), 31u);
}

// Returns whether a precedes b in the order of bit masks: the larger element
// where they first differ from the top belongs to b.
bool colex_less(const std::vector<int>& a, const std::vector<int>& b) {
  // The reversed ranges compare the largest elements first: {2, 3} precedes {1, 4} since 3 is
  // below 4.
  return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
}

TEST(Subsets, CountsMatchCombinationAndOrderIsStrict) {
  C c;
  const int cases[][2] = {{10, 3}, {12, 6}, {20, 2}, {31, 1}, {31, 2}, {32, 1}, {33, 2}, {40, 3}};
  for (const auto& k : cases) {
    const Subsets subsets = c.generate_combination(k[0], k[1]);
    ASSERT_EQ(static_cast<int>(subsets.size()), c.combination(k[0], k[1])) << k[0] << "," << k[1];
    for (std::size_t s = 0; s < subsets.size(); ++s) {
      const std::vector<int>& subset = subsets[s];
      ASSERT_EQ(static_cast<int>(subset.size()), k[1]);
      ASSERT_TRUE(std::is_sorted(subset.begin(), subset.end()));
      ASSERT_GE(subset.front(), 1);
      ASSERT_LE(subset.back(), k[0]);
      if (s > 0) {
        // Strict order rules out duplicates, so with the right count and elements in range the
        // list must be complete.
        ASSERT_TRUE(colex_less(subsets[s - 1], subset)) << k[0] << "," << k[1] << " at " << s;
      }
    }
  }
}

TEST(MagicSquare, OrderThreeAndDegenerateOrders) {
  C c;
  EXPECT_EQ(c.magicsq(3), (Subsets{{4, 3, 8}, {9, 5, 1}, {2, 7, 6}}));
  EXPECT_EQ(c.magicsq(1), (Subsets{{1}}));
  EXPECT_TRUE(c.magicsq(0).empty());
  const Subsets even = c.magicsq(4);
  ASSERT_EQ(even.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t j = 0; j < 4; ++j) {
      // For order 4 only the cells with i + j even are filled; the rest must be 0.
      EXPECT_EQ(even[i][j] == 0, (i + j) % 2 == 1) << i << "," << j;
    }
  }
}

TEST(MagicSquare, OddOrdersHaveEqualLineSums) {
  C c;
  for (unsigned n = 1; n <= 15; n += 2) {
    const Subsets square = c.magicsq(n);
    ASSERT_EQ(square.size(), n);
    // The numbers 1 to n * n are shared out over n rows of equal sum; for n = 3 that is 45 / 3 =
    // 15.
    const int sum = static_cast<int>(n * (n * n + 1) / 2);
    std::vector<int> seen;
    int diagonal = 0;
    int anti = 0;
    for (unsigned i = 0; i < n; ++i) {
      int row = 0;
      int column = 0;
      for (unsigned j = 0; j < n; ++j) {
        row += square[i][j];
        column += square[j][i];
        seen.push_back(square[i][j]);
      }
      EXPECT_EQ(row, sum) << n;
      EXPECT_EQ(column, sum) << n;
      diagonal += square[i][i];
      anti += square[i][n - 1 - i];
    }
    EXPECT_EQ(diagonal, sum) << n;
    EXPECT_EQ(anti, sum) << n;
    std::sort(seen.begin(), seen.end());
    std::vector<int> all(n * n);
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(seen, all) << n;
  }
}

TEST(Coprime, PairsFromTheListedStarts) {
  C c;
  C::CoprimePairs pairs;
  c.tagainiso(5, 0, 1, &pairs);
  EXPECT_EQ(pairs,
            (C::CoprimePairs{
                {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 3}, {2, 5}, {3, 4}, {3, 5}, {4, 5}}));
  pairs.clear();
  c.tagainiso(10, 1, 2, &pairs);
  EXPECT_EQ(pairs, (C::CoprimePairs{
                       {2, 3}, {2, 5}, {2, 7}, {2, 9}, {3, 5}, {3, 8}, {5, 7}, {5, 8}, {7, 9}}));
  pairs.clear();
  c.tagainiso(10, 3, 0, &pairs);
  EXPECT_TRUE(pairs.empty());
  // The two starts add up to 0xFFFFFFE0 in 32 bits, below the limit, so a bound check made after
  // the sum wrapped would let a false pair in.
  c.tagainiso(0xFFFFFFFFu, 0xFFFFFFF0u, 0xFFFFFFF0u, &pairs);
  EXPECT_TRUE(pairs.empty());
}

TEST(Coprime, ExactlyTheCoprimePairsUpToTheLimit) {
  C c;
  const std::uint32_t limit = 60;
  C::CoprimePairs pairs;
  c.tagainiso(limit, 0, 1, &pairs);
  C::CoprimePairs expected;
  for (std::uint32_t p = 1; p <= limit; ++p) {
    // Starting at p lists each pair once with the smaller number first; (1, 1) is the only equal
    // pair, as gcd(p, p) is p.
    for (std::uint32_t q = p; q <= limit; ++q) {
      if (std::gcd(p, q) == 1) {
        expected.insert({p, q});
      }
    }
  }
  EXPECT_EQ(pairs, expected);
}

TEST(Rekkyo, MultisetsInPositionOrder) {
  const Series three{1, 2, 3};
  std::vector<Series> out;
  // The buffer's length sets the length of the tuples: two places and three values give 6 when
  // repeats are allowed and order is ignored.
  Series buffer(2);
  rekkyo(0, 0, &three, &buffer, &out);
  EXPECT_EQ(out, (std::vector<Series>{{1, 1}, {1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 3}}));

  const Series two{1, 2};
  out.clear();
  buffer.assign(3, 0);
  rekkyo(0, 0, &two, &buffer, &out);
  EXPECT_EQ(out, (std::vector<Series>{{1, 1, 1}, {1, 1, 2}, {1, 2, 2}, {2, 2, 2}}));

  out.clear();
  // An empty buffer has no place left to fill, so exactly one empty tuple is added.
  buffer.clear();
  rekkyo(0, 0, &two, &buffer, &out);
  EXPECT_EQ(out, (std::vector<Series>{{}}));
}

TEST(Rekkyo, BadPositionsAppendNothing) {
  const Series two{1, 2};
  const Series none;
  std::vector<Series> out;
  Series buffer(2);
  // Indexes below zero or past the ends and an empty value list add nothing, unlike the empty
  // buffer above.
  rekkyo(0, 3, &two, &buffer, &out);
  rekkyo(0, -1, &two, &buffer, &out);
  rekkyo(-1, 0, &two, &buffer, &out);
  rekkyo(0, 0, &none, &buffer, &out);
  rekkyo(5, 0, &two, &buffer, &out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
