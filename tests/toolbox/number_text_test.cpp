/*
 * Pins the text that itoa and ftoa produce for integers and doubles. Each test builds its own C
 * and compares whole strings, so padding, exponent form and signs all count. Doubles are expected
 * with six significant digits, as a stream prints them by default.
 */
#include "toolbox/toolbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <string>

namespace {

TEST(NumberText, IntegersWithAndWithoutWidth) {
  C c;
  EXPECT_EQ(c.itoa(0), "0");
  EXPECT_EQ(c.itoa(-5), "-5");
  EXPECT_EQ(c.itoa(1234567), "1234567");
  EXPECT_EQ(c.itoa(std::numeric_limits<int>::min()), "-2147483648");
  EXPECT_EQ(c.itoa(7, 3), "007");
  EXPECT_EQ(c.itoa(1234, 2), "1234");
  EXPECT_EQ(c.itoa(1234, 4), "1234");
  // Padding zeros go in front of the whole text, sign included: "-5" has two characters, so width
  // 4 puts two zeros before the minus.
  EXPECT_EQ(c.itoa(-5, 4), "00-5");
  EXPECT_EQ(c.itoa(42, 0), "42");
  EXPECT_EQ(c.itoa(42, -3), "42");
}

TEST(NumberText, DoublesInTheDefaultStreamFormat) {
  C c;
  const std::pair<double, std::string> cases[] = {
      {0.03, "0.03"},
      {0.5, "0.5"},
      {2.0, "2"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {123456, "123456"},
      {1234567, "1.23457e+06"},
      {0.1 + 0.2, "0.3"},
      {-0.0, "-0"},
      {0.970172, "0.970172"},
      {1.0 / 3.0, "0.333333"},
      {1e100, "1e+100"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& [x, text] : cases) {
    EXPECT_EQ(c.ftoa(x), text) << x;
  }
  // The sign printed for a NaN differs between platforms, so both spellings pass.
  const std::string nan = c.ftoa(std::nan(""));
  EXPECT_TRUE(nan == "nan" || nan == "-nan") << nan;
}

TEST(NumberText, StandardOutputSettingsDoNotReachTheText) {
  C c;
  const auto saved = std::cout.flags();
  // Text formatted through std::cout would now read "+0.030000000000000" for 0.03.
  std::cout << std::fixed << std::showpos;
  std::cout.precision(15);
  EXPECT_EQ(c.ftoa(0.03), "0.03");
  EXPECT_EQ(c.itoa(7), "7");
  std::cout.flags(saved);
}

}  // namespace
