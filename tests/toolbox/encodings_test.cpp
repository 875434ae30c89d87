/*
 * Checks the byte and text encodings of the toolbox class C: percent escapes, Base64, MIME words,
 * binary fractions and byte dumps. Most tests walk a local table of inputs and expected results,
 * and print the failing input beside the mismatch. The round trips instead encode generated bytes
 * and decode them again, which ties each encoder to its decoder. Every test makes its own C, so
 * the tests can run in any order.
 */
#include "toolbox/toolbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The counter is an int because an 8-bit one would wrap before reaching 256 and the loop would not
// end.
std::string all_bytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) {
    bytes += static_cast<char>(b);
  }
  return bytes;
}

TEST(Encodings, Hex2charCombinesTwoDigits) {
  struct Case {
    char hi, lo;
    unsigned expected;
  };
  // A character that is no hex digit counts as 0 while the other half is kept: 'g','1' gives 0x01
  // and '1','z' gives 0x10.
  const Case cases[] = {
      {'4', '1', 0x41}, {'f', 'F', 0xFF}, {'a', '0', 0xA0}, {'0', '0', 0x00},
      {'g', '1', 0x01}, {'1', 'z', 0x10}, {'%', ' ', 0x00},
  };
  C c;
  for (const Case& k : cases) {
    // Without the cast, 0xFF in a signed char would widen to a huge unsigned value and differ from
    // 255.
    EXPECT_EQ(static_cast<unsigned char>(c.hex2char(k.hi, k.lo)), k.expected) << k.hi << k.lo;
  }
}

TEST(Encodings, UrlencodeEscapesAllButUnreservedBytes) {
  struct Case {
    std::string text, expected;
  };
  // The explicit length 3 keeps the leading zero byte, at which a plain C string would end.
  const Case cases[] = {
      {"a b&c~", "a%20b%26c~"},
      {"\xE9", "%E9"},
      {"Az09-_.~", "Az09-_.~"},
      {std::string("\0\n+", 3), "%00%0A%2B"},
      {"", ""},
  };
  C c;
  for (const Case& k : cases) {
    EXPECT_EQ(c.urlencode(k.text), k.expected) << k.text;
  }
}

TEST(Encodings, UrldecodePassesMalformedEscapesThrough) {
  struct Case {
    std::string text, expected;
  };
  // A rejected '%' is copied alone and scanning goes on at the next character, so "%%41" still
  // decodes its second escape and gives "%A".
  const Case cases[] = {
      {"a+b%41%4", "a bA%4"}, {"%zz1", "%zz1"}, {"%2a", "*"},
      {"%2A", "*"},           {"%", "%"},       {"%%41", "%A"},
      {"%4", "%4"},           {"%41%", "A%"},   {"%00x", std::string("\0x", 2)},
  };
  C c;
  for (const Case& k : cases) {
    EXPECT_EQ(c.urldecode(k.text), k.expected) << k.text;
  }
}

TEST(Encodings, UrlRoundTripOfEveryByte) {
  C c;
  const std::string bytes = all_bytes();
  const std::string encoded = c.urlencode(bytes);
  // urldecode turns '+' into a space, so the encoder must write a space as %20 and a plus as %2B.
  EXPECT_EQ(encoded.find('+'), std::string::npos);
  EXPECT_EQ(c.urldecode(encoded), bytes);
}

TEST(Encodings, Base64MatchesTheRfc4648Vectors) {
  struct Case {
    std::string text, encoded;
  };
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"abc", "YWJj"},
      {"ab", "YWI="},
      {"a", "YQ=="},
  };
  C c;
  for (const Case& k : cases) {
    EXPECT_EQ(c.b64en(&k.text), k.encoded) << k.text;
    EXPECT_EQ(c.b64de(&k.encoded), k.text) << k.encoded;
  }
  // The bits 11111011 11111111 split into 62, 63 and 60 (after two zero bits of filling), which
  // are '+', '/' and '8'; one '=' completes the group.
  const unsigned char raw[] = {0xFB, 0xFF};
  EXPECT_EQ(c.b64en(raw, 2), "+/8=");
}

TEST(Encodings, Base64WrapsAfterEverySixtiethCharacter) {
  C c;
  // 45 bytes make exactly 60 characters, and the newline follows even though no text comes after
  // it, hence 61.
  const std::string bytes45(45, 'x');
  const std::string out45 = c.b64en(&bytes45);
  ASSERT_EQ(out45.size(), 61u);
  EXPECT_EQ(out45.find('\n'), 60u);
  // One byte more adds a group of four on a second line: 60 + 1 + 4 = 65. That short line gets no
  // newline.
  const std::string bytes46(46, 'x');
  const std::string out46 = c.b64en(&bytes46);
  ASSERT_EQ(out46.size(), 65u);
  EXPECT_EQ(out46.find('\n'), 60u);
  EXPECT_NE(out46.back(), '\n');
  EXPECT_EQ(out46.find('\r'), std::string::npos);
}

TEST(Encodings, Base64DecodingSkipsLineBreaksAndStopsAtTheFirstForeignByte) {
  struct Case {
    std::string text, expected;
  };
  // Six bits per character explain the short inputs: "YW" holds 12 bits and so one whole byte, "Y"
  // holds none. The first '=' ends decoding, so "YWJjYQ==YWJj" loses its last group. Space and tab
  // count as foreign bytes, unlike CR and LF.
  const Case cases[] = {
      {"YWJj", "abc"},
      {"YWI=", "ab"},
      {"YW", "a"},
      {"Y", ""},
      {"YW*Jj", "a"},
      {"YWJjYQ==YWJj", "abca"},
      {"", ""},
      {"YWJj\nYWJj", "abcabc"},
      {"YWJj\r\nYWJj\r\n", "abcabc"},
      {"YW\nJj", "abc"},
      {"\n\rYWI=\nYWJj", "ab"},
      {"YWJj YWJj", "abc"},
      {"YWJj\tYWJj", "abc"},
  };
  C c;
  for (const Case& k : cases) {
    EXPECT_EQ(c.b64de(&k.text), k.expected) << k.text;
  }
}

TEST(Encodings, Base64RoundTripOfEveryByte) {
  C c;
  const std::string bytes = all_bytes();
  const std::string encoded = c.b64en(&bytes);
  // 256 bytes need 86 groups of four, 344 characters, and these fill five lines of 60, each with a
  // newline.
  EXPECT_EQ(encoded.size(), 344u + 5u);
  EXPECT_EQ(c.b64de(&encoded), bytes);
}

// Every length around the 45-byte line of the encoder, on seeded random bytes.
TEST(Encodings, Base64RoundTripOfEveryLength) {
  C c;
  std::mt19937 engine(12);
  std::uniform_int_distribution<int> byte(0, 255);
  for (std::size_t n = 0; n <= 200; ++n) {
    std::string bytes(n, '\0');
    for (char& b : bytes) {
      b = static_cast<char>(byte(engine));
    }
    const std::string encoded = c.b64en(&bytes);
    EXPECT_EQ(c.b64de(&encoded), bytes) << n;
  }
}

TEST(Encodings, MimeEncodeWrapsTheBase64Word) {
  C c;
  EXPECT_EQ(c.mime_encode("abc", "UTF-8"), "=?UTF-8?B?YWJj?=");
  EXPECT_EQ(c.mime_encode("", "ISO-2022-JP"),
            "=?ISO-2022-JP?B?"
            "?=");
  const std::string word = c.mime_encode(std::string(45, 'x'), "UTF-8");
  EXPECT_EQ(word.substr(word.size() - 3), "\n?=");
}

TEST(Encodings, BinaryFractionDigits) {
  struct Case {
    double x;
    int n;
    std::string expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The expected digits follow a strict comparison with each bit's weight: 0.5 is not above 0.5,
  // so its first digit is 0 and the rest are 1. Values of 1 or more give all ones; negative values
  // and NaN give all zeros.
  const Case cases[] = {
      {0.75, 4, "0.1011"}, {0.3, 0, "0."},   {0.625, 3, "0.100"},  {0.5, 5, "0.01111"},
      {1.0, 3, "0.111"},   {7.0, 2, "0.11"}, {0.0, 3, "0.000"},    {-0.5, 2, "0.00"},
      {nan, 2, "0.00"},    {0.3, -4, "0."},  {0.1, 6, "0.000110"},
  };
  C c;
  for (const Case& k : cases) {
    EXPECT_EQ(c.double2binstring(k.x, k.n), k.expected) << k.x << "/" << k.n;
  }
  EXPECT_EQ(c.double2bin(0.75, 4), (std::vector<bool>{true, false, true, true}));
  EXPECT_TRUE(c.double2bin(0.75, -1).empty());
}

TEST(Encodings, DumpstringGivesUnsignedByteValues) {
  C c;
  EXPECT_EQ(c.dumpstring(std::string("A\0\x80\xFF", 4)), (std::vector<unsigned>{65, 0, 128, 255}));
  EXPECT_TRUE(c.dumpstring("").empty());
}

}  // namespace
