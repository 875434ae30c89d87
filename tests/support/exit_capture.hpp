#pragma once

// Runs a warn-and-exit call in a death-test child with standard output sent
// to a file, and returns what the child printed.

#include "tests/support/files.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace test_support {

// Expects `call` to end the process with status 255 and returns its output.
inline std::string output_of_exit(const std::function<void()>& call) {
  const std::string path = testing::TempDir() + "exit_" +
                           testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
  std::remove(path.c_str());
  EXPECT_EXIT(
      {
        if (std::freopen(path.c_str(), "w", stdout) == nullptr) {
          std::_Exit(1);
        }
        call();
      },
      testing::ExitedWithCode(255), "");
  return read_file(path);
}

}  // namespace test_support
