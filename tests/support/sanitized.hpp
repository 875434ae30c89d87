#pragma once

namespace test_support {

// True in a build under AddressSanitizer, where the long sweeps take many times longer: tests
// shrink their case lists there and keep their logic.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace test_support
