/*
 * Checks get_dotratio as the count of true cells divided by the side twice: 160 true cells on side
 * 160 give 160 / 160 / 160 = 1/160.
 */
#include "recurrence/rate.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Rate, CountDividedTwiceBySide) {
  RecurrenceMatrix identity = RecurrenceMatrix::Identity(160, 160);
  EXPECT_DOUBLE_EQ(get_dotratio(identity), 1.0 / 160.0);
  RecurrenceMatrix all = RecurrenceMatrix::Constant(5, 5, true);
  EXPECT_DOUBLE_EQ(get_dotratio(all), 1.0);
  RecurrenceMatrix none = RecurrenceMatrix::Constant(3, 3, false);
  EXPECT_DOUBLE_EQ(get_dotratio(none), 0.0);
  RecurrenceMatrix one = RecurrenceMatrix::Constant(1, 1, true);
  EXPECT_DOUBLE_EQ(get_dotratio(one), 1.0);
}

TEST(Rate, EmptyMatrixIsNaN) {
  RecurrenceMatrix empty(0, 0);
  // Count 0 over side 0 must stay NaN.
  EXPECT_TRUE(std::isnan(get_dotratio(empty)));
}

}  // namespace
