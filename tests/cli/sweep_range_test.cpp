/*
 * Checks how the text after a sweep option becomes a list of values. Real ranges are A:B:COUNT,
 * linear or logarithmic, and integer ranges are A:B with an optional step; a lone number is a list
 * of one. Text that fits neither form throws a UsageError.
 */
#include "cli/sweep_range.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "cli/errors.hpp"

namespace rpcover::cli {
namespace {

TEST(SweepRange, RealRangesHitBothEnds) {
  EXPECT_EQ(real_range("--eps", "0.5", false), std::vector<double>{0.5});
  EXPECT_EQ(real_range("--eps", "0:1:5", false), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
  // A count of 1 gives the start; the end is not reached.
  EXPECT_EQ(real_range("--eps", "2:3:1", false), std::vector<double>{2});
  const std::vector<double> log = real_range("--eps", "0.01:1:3", true);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log.front(), 0.01);
  EXPECT_EQ(log[1], 0.1);  // not 0.09999999999999998
  EXPECT_EQ(log.back(), 1.0);
  const std::vector<double> down = real_range("--rate", "0.3:0.1:3", false);
  EXPECT_EQ(down, (std::vector<double>{0.3, 0.2, 0.1}));  // 0.3 - 0.1 is 0.19999999999999998
  // Inner values carry 12 significant digits; the ends stay as written.
  EXPECT_EQ(real_range("--eps", "0.01:0.5:6", true),
            (std::vector<double>{0.01, 0.0218672414789, 0.0478176249895, 0.104563955259,
                                 0.228652525964, 0.5}));
  EXPECT_EQ(real_range("--eps", "0.1234567890123456:1:2", false).front(), 0.1234567890123456);
}

TEST(SweepRange, IntegerRangesStepFromTheStart) {
  EXPECT_EQ(integer_range("-m", "3"), std::vector<long long>{3});
  EXPECT_EQ(integer_range("-m", "1:4"), (std::vector<long long>{1, 2, 3, 4}));
  // The next step would be 11, past 9, so the end itself is not in the list.
  EXPECT_EQ(integer_range("-k", "2:9:3"), (std::vector<long long>{2, 5, 8}));
}

TEST(SweepRange, MalformedRangesAreUsageErrors) {
  for (const char* text : {"", "a", "1:2", "1:2:x", "1:2:0", "1:2:3:4", "inf:1:3", "1:2:1000001"}) {
    EXPECT_THROW(real_range("--eps", text, false), UsageError) << text;
  }
  // Zero has no logarithm, so a log range cannot start there.
  EXPECT_THROW(real_range("--eps", "0:1:3", true), UsageError);
  // 0:1000000 holds 1000001 values, the same count refused for real ranges above.
  for (const char* text : {"", "1.5", "3:1", "1:5:0", "1:x", "0:1000000"}) {
    EXPECT_THROW(integer_range("-m", text), UsageError) << text;
  }
  try {
    integer_range("--delay", "3:1");
  } catch (const UsageError& e) {
    // The message leads with the option it was given and quotes the text as typed.
    EXPECT_STREQ(e.what(), "--delay: \"3:1\" needs A <= B and a step of 1 or more");
  }
}

}  // namespace
}  // namespace rpcover::cli
