#include <gtest/gtest.h>

#include <climits>

namespace {

// The RPCOVER_SANITIZE option alone must build the code with both sanitizers:
// AddressSanitizer announces itself; UndefinedBehaviorSanitizer shows by
// stopping a signed overflow.
TEST(BuildOptions, SanitizeOptionBuildsWithBothSanitizers) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr bool address_sanitizer = true;
#else
  constexpr bool address_sanitizer = false;
#endif
  EXPECT_EQ(address_sanitizer, static_cast<bool>(RPCOVER_SANITIZE_OPTION));
  if (RPCOVER_SANITIZE_OPTION) {
    EXPECT_DEATH(
        {
          volatile int big = INT_MAX;
          big = big + 1;
        },
        "signed integer overflow");
  }
}

}  // namespace
