/*
 * Checks how C turns text into int, double and bool, singly and for whole lists. The number
 * conversions take the longest valid prefix and give 0 when there is none, without throwing. stob
 * instead wants an exact text and reports anything else on standard output.
 */
#include "toolbox/toolbox.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(ValueConversion, StoiReadsAsAtoiAndSaturates) {
  struct Case {
    std::string text;
    int expected;
  };
  // Only decimal digits count, so "0x1F" stops at the 'x' and gives 0. Values beyond the int range
  // stick at its ends: 2147483648 is one too large and becomes INT_MAX.
  const Case cases[] = {
      {"  -12abc", -12},
      {"abc", 0},
      {"+7", 7},
      {"3.9", 3},
      {"0x1F", 0},
      {"", 0},
      {"99999999999999999999", INT_MAX},
      {"-99999999999999999999", INT_MIN},
      {"2147483648", INT_MAX},
      {"-2147483648", INT_MIN},
  };
  C c;
  for (const Case& k : cases) {
    EXPECT_EQ(c.stoi(k.text), k.expected) << k.text;
  }
}

TEST(ValueConversion, StofReadsEverythingStrtodAccepts) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string text;
    double expected;
  };
  // Hexadecimal is read here, unlike in stoi, so "0x10" is 16. "1e999" overflows to infinity.
  const Case cases[] = {
      {"0x10", 16}, {" 2.5e1x", 25}, {"-inf", -inf}, {"1e999", inf},
      {"abc", 0},   {"", 0},         {".5", 0.5},
  };
  C c;
  for (const Case& k : cases) {
    EXPECT_EQ(c.stof(k.text), k.expected) << k.text;
  }
  EXPECT_TRUE(std::isnan(c.stof("nan")));
}

TEST(ValueConversion, StobAcceptsSixExactTexts) {
  struct Case {
    std::string text;
    bool expected;
    std::string message;
  };
  const Case cases[] = {
      {"1", true, ""},
      {"true", true, ""},
      {"TRUE", true, ""},
      {"0", false, ""},
      {"false", false, ""},
      {"FALSE", false, ""},
      {"True", false, "Error at stob\n"},
      {" 1", false, "Error at stob\n"},
      {"", false, "Error at stob\n"},
  };
  C c;
  for (const Case& k : cases) {
    ::testing::internal::CaptureStdout();
    // Capturing around each single call ties the message to its row and shows that accepted texts
    // print nothing.
    const bool value = c.stob(k.text);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), k.message) << k.text;
    EXPECT_EQ(value, k.expected) << k.text;
  }
}

TEST(ValueConversion, ListsConvertElementWise) {
  C c;
  const std::vector<std::string> list{"4", " -3z", "x", "1.75"};
  // An unreadable element becomes 0 rather than being skipped, so results keep the positions of
  // the list.
  EXPECT_EQ(c.stoi_all(&list), (std::vector<int>{4, -3, 0, 1}));
  EXPECT_EQ(c.stof_all(&list), (std::vector<double>{4, -3, 0, 1.75}));
  const std::vector<std::string> none;
  EXPECT_TRUE(c.stoi_all(&none).empty());
  EXPECT_TRUE(c.stof_all(&none).empty());
}

}  // namespace
