#pragma once

// The warn-and-exit path shared by the library and the programs: a failure
// that must not be computed past is reported as one line on standard output.

#include <cstdlib>
#include <iostream>
#include <string_view>

namespace rpcover::detail {

// Writes `line` and a line end to standard output, flushed, and ends the
// process with status -1 (255 to the shell).
[[noreturn]] inline void warn_and_exit(std::string_view line) {
  std::cout << line << std::endl;
  std::exit(-1);
}

}  // namespace rpcover::detail
