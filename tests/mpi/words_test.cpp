/*
 * Sends numbers, counts and texts through the 64-bit words of WordWriter and WordReader, then
 * checks that reading too far throws std::runtime_error. Values are read in the order they were
 * put, each with the call that matches its type.
 */
#include "cli/distributed/words.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using rpcover::cli::WordReader;
using rpcover::cli::WordWriter;

TEST(Words, EveryValueComesBackBitForBit) {
  // Under == a lost sign of -0.0 would pass and NaN would always fail, so the numbers are compared
  // as bits below; 5e-324 is the smallest positive double.
  const std::vector<double> numbers{0.1, -0.0, std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(), 5e-324};
  const std::vector<std::uint64_t> counts{0, 1, ~std::uint64_t{0}};
  WordWriter writer;
  writer.put(std::uint64_t{42});
  writer.put(1.0 / 3.0);
  // Lengths 0, 1, 7, 8, 9 and 12 fall on both sides of the eight bytes that fit in one word.
  for (const std::string text : {"", "a", "seven c", "exactly8", "nine char", "data.txt:3:1"}) {
    writer.put(text);
  }
  writer.put(std::span<const double>(numbers));
  writer.put(std::span<const std::uint64_t>(counts));
  writer.put(std::span<const double>());
  const auto words = writer.take();

  WordReader reader(words);
  EXPECT_EQ(reader.word(), 42u);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(reader.number()), std::bit_cast<std::uint64_t>(1.0 / 3.0));
  for (const std::string text : {"", "a", "seven c", "exactly8", "nine char", "data.txt:3:1"}) {
    EXPECT_EQ(reader.text(), text);
  }
  const auto back = reader.numbers();
  ASSERT_EQ(back.size(), numbers.size());
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back[i]), std::bit_cast<std::uint64_t>(numbers[i]));
  }
  EXPECT_EQ(reader.words(), counts);
  EXPECT_TRUE(reader.numbers().empty());
  EXPECT_TRUE(reader.done());
}

TEST(Words, ReadingPastTheEndThrows) {
  WordWriter writer;
  writer.put(std::string_view("a longer text"));
  auto words = writer.take();
  words.pop_back();  // the text's last word is lost
  WordReader cut(words);
  EXPECT_THROW(cut.text(), std::runtime_error);

  const std::vector<std::uint64_t> claims_more{5, 1};  // a list of 5 with one word
  WordReader short_list(claims_more);
  EXPECT_THROW(short_list.words(), std::runtime_error);

  // With no words at all the reader is done from the start, yet asking for one still throws.
  WordReader empty(std::span<const std::uint64_t>{});
  EXPECT_TRUE(empty.done());
  EXPECT_THROW(empty.word(), std::runtime_error);
}

}  // namespace
