/*
 * Checks the functions that split text into numbers, words, rows and characters. They differ in
 * how they treat a last field with no delimiter behind it: csv2map and the matrix readers keep it,
 * while the string2vector readers of doubles, ints and strings drop it. In the number vectors a
 * field that cannot be read becomes 0, so later fields keep their positions.
 */
#include "toolbox/toolbox.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

TEST(DelimitedText, Csv2mapKeepsTheFirstRowOfEachKey) {
  using Table = std::map<int, std::vector<double>>;
  struct Case {
    std::string text;
    Table expected;
  };
  // A repeated key keeps its first row, so 1,9 is ignored. A blank line still makes key 0, while a
  // lone \r makes no row.
  const Case cases[] = {
      {"1,2.5,3\n1,9\n2\n", {{1, {2.5, 3}}, {2, {}}}},
      {"1,2", {{1, {2}}}},
      {"1,2\n7,8.5", {{1, {2}}, {7, {8.5}}}},
      {"7,8\r", {{7, {8}}}},
      {"1,2\n\r", {{1, {2}}}},
      {"1,\n", {{1, {0}}}},
      {"\n", {{0, {}}}},
      {"5,1\r\n", {{5, {1}}}},
      {"3,0x10,1e2\n-4, 7\n9,1\n9", {{3, {16, 100}}, {-4, {7}}, {9, {1}}}},
      {"", {}},
  };
  C c;
  for (const Case& k : cases) {
    EXPECT_EQ(c.csv2map(k.text), k.expected) << k.text;
  }
}

TEST(DelimitedText, String2vectorDoubleReadsByStreamExtraction) {
  const double max = std::numeric_limits<double>::max();
  struct Case {
    std::string text;
    std::vector<double> expected;
  };
  // Stream extraction stops 0x10 at the x and reads 0, turns a failed read into 0 and an overflow
  // into the largest double of that sign.
  const Case cases[] = {
      {"1.5,2\n3", {1.5, 2}}, {" 7x,", {7}},       {"abc,", {0}}, {"1e3\n", {1000}},
      {"0x10,", {0}},         {",\n", {0, 0}},     {" ,", {0}},   {"-2.5e-1,", {-0.25}},
      {"1e999,", {max}},      {"-1e999,", {-max}}, {"inf,", {0}}, {"", {}},
  };
  C c;
  for (const Case& k : cases) {
    EXPECT_EQ(c.string2vectordouble(k.text), k.expected) << k.text;
  }
  // The member stof does read hexadecimal, unlike the reader above.
  EXPECT_EQ(c.stof("0x10"), 16);
}

TEST(DelimitedText, String2vectorIntAndString) {
  struct IntCase {
    std::string text;
    std::vector<int> expected;
  };
  // 3.9 stops at the point, and values outside int are held at its limits.
  const IntCase ints[] = {
      {"3.9,-2,", {3, -2}},
      {"+4,x,,", {4, 0, 0}},
      {"99999999999,-99999999999,", {INT_MAX, INT_MIN}},
      {"12", {}},
  };
  C c;
  for (const IntCase& k : ints) {
    EXPECT_EQ(c.string2vectorint(k.text), k.expected) << k.text;
  }
  struct StringCase {
    std::string text;
    Strings expected;
  };
  // Only the first word of a field is kept, and a field of blanks gives an empty string.
  const StringCase strings[] = {
      {"a b,c\n", {"a", "c"}},
      {"  w\t,,   ,", {"w", "", ""}},
      {"tail", {}},
  };
  for (const StringCase& k : strings) {
    EXPECT_EQ(c.string2vectorstring(k.text), k.expected) << k.text;
  }
}

TEST(DelimitedText, String2matrixGivesOneRowPerLine) {
  using Table = std::vector<Strings>;
  struct Case {
    std::string text;
    Table expected;
  };
  // The text after the last newline counts as a row even when it is empty, hence the final {}. A
  // comma at the end of a line adds no empty cell, and a \r before the newline is dropped.
  const Case cases[] = {
      {"a,b,\nc,d,\n", {{"a", "b"}, {"c", "d"}, {}}},
      {"a,b,c,\na,b,c", {{"a", "b", "c"}, {"a", "b", "c"}}},
      {"a,b\nc", {{"a", "b"}, {"c"}}},
      {"a,b\r\nc,d,\r\n", {{"a", "b"}, {"c", "d"}, {}}},
      {"", {{}}},
  };
  C c;
  for (const Case& k : cases) {
    EXPECT_EQ(c.string2stringmatrix(k.text), k.expected) << k.text;
  }
  const std::vector<std::vector<double>> numbers{{1.5, 2}, {3}};
  EXPECT_EQ(c.string2matrix<double>("1.5,2,\n3,"), numbers);
  EXPECT_EQ(c.string2matrix<double>("1.5,2\n3"), numbers);
}

TEST(DelimitedText, PickstringReadsOnlyTheFirstTenWords) {
  const std::string eleven = "w0 w1 w2 w3 w4 w5 w6 w7 w8 w9 w10";
  struct Case {
    std::string text;
    int n;
    std::string expected;
  };
  // w9 is the tenth word and the last that can be picked; index 10 gives an empty string though
  // the text has that word.
  const Case cases[] = {
      {" x  y\tz", 2, "z"}, {" x  y\tz", 5, ""}, {eleven, 9, "w9"}, {eleven, 10, ""},
      {eleven, -1, ""},     {"", 0, ""},         {"a\nb", 1, "b"},
  };
  C c;
  for (const Case& k : cases) {
    EXPECT_EQ(c.pickstring(k.text, k.n), k.expected) << k.text << "/" << k.n;
  }
}

TEST(DelimitedText, PickstringnewReadsEveryWordAndReportsMissingOnes) {
  const std::string eleven = "w0 w1 w2 w3 w4 w5 w6 w7 w8 w9 w10";
  struct Case {
    std::string text;
    int n;
    std::string expected, message;
  };
  const Case cases[] = {
      {eleven, 10, "w10", ""},
      {" x  y\tz", 0, "x", ""},
      {" x  y\tz", 3, "", "Error at pickstd::string."},
      {"", 0, "", "Error at pickstd::string."},
      {"a", -1, "", "Error at pickstd::string."},
  };
  C c;
  for (const Case& k : cases) {
    ::testing::internal::CaptureStdout();
    const std::string word = c.pickstringnew(k.text, k.n);
    // The whole output is compared, so a successful pick must print nothing and the message must
    // come without a newline.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), k.message) << k.text << "/" << k.n;
    EXPECT_EQ(word, k.expected) << k.text << "/" << k.n;
  }
}

TEST(DelimitedText, CharListsCarryEveryByte) {
  C c;
  // The length 5 keeps the embedded zero byte, which would otherwise end the string.
  const std::string bytes("a\0\xFF z", 5);
  const std::vector<char> list = c.string2vectorchar(&bytes);
  EXPECT_EQ(list, (std::vector<char>{'a', '\0', '\xFF', ' ', 'z'}));
  EXPECT_EQ(c.vectorchar2string(&list), bytes);
  const std::vector<char> none;
  EXPECT_EQ(c.vectorchar2string(&none), "");
}

}  // namespace
