#pragma once

// The two kinds of failure the command reports, each with its exit status.

#include <stdexcept>
#include <string>

namespace rpcover::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitDataError = 1;
inline constexpr int kExitUsageError = 2;

// A bad command line: an unknown option, a value out of range, options that exclude each
// other. Exit status 2.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// Input or output that cannot be used: a malformed file, a series too short for the
// embedding, an output file that cannot be written. Exit status 1. The message is complete
// (it names the file, and the line and field where there is one).
class DataError : public std::runtime_error {
 public:
  explicit DataError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace rpcover::cli
