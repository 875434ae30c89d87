#pragma once

// The two kinds of failure the command reports, each with its exit status.

#include "cli/distributed/failures.hpp"  // UsageError (status 2), DataError (status 1)

namespace rpcover::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitDataError = 1;
inline constexpr int kExitUsageError = 2;

}  // namespace rpcover::cli
