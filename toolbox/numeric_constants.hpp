#pragma once

// Constants shared across the library.

#include <cstdint>
#include <limits>

namespace rpcover {

// The quiet NaN that stands for an undefined value.
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 2^64 divided by the golden ratio, rounded to odd: the increment of SplitMix64 and the
// multiplier of Fibonacci hashing, which spreads consecutive keys over the high bits.
inline constexpr std::uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ULL;

}  // namespace rpcover
