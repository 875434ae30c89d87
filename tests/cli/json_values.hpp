#pragma once

// Doubles of the command's JSON results compared with the library's, NaN written as null.

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

namespace cli_test {

// Returns a double of a JSON result, NaN for null.
inline double number(const nlohmann::json& j) {
  return j.is_null() ? std::nan("") : j.get<double>();
}

// Expects got to be expected bit for bit, or both NaN.
inline void expect_same(double got, double expected) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(got));
  } else {
    EXPECT_EQ(got, expected);
  }
}

}  // namespace cli_test
