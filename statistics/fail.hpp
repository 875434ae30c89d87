#pragma once

// The warn-and-exit path of the statistics methods.

#include <cstdlib>
#include <iostream>

namespace detail {

// Writes `line` and a line end to standard output, flushed, and ends the
// process with status -1 (255 to the shell).
[[noreturn]] inline void statistics_fail(const char* line) {
  std::cout << line << std::endl;
  std::exit(-1);
}

}  // namespace detail
