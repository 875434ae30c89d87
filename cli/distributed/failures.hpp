#pragma once

// The two kinds of failure a run reports, which every rank of a job remakes alike (see
// agreement.hpp). The command gives each its exit status (cli/errors.hpp).

#include <stdexcept>
#include <string>

namespace rpcover::cli {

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
