#pragma once

// Runs a program under mpirun for the distributed tests: P ranks on this machine, as root
// where the tests run as root, more ranks than cores allowed, every run bounded in time.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sanitized.hpp"
#include "tests/support/temp_dir.hpp"

namespace mpi_test {

// True in a build under AddressSanitizer, where the runs are kept shorter.
inline constexpr bool sanitized = test_support::kSanitized;

// The seconds after which a run counts as hung and is killed.
inline constexpr int kTimeoutSeconds = 120;

struct Run {
  int status = -1;  // exit status; 124 when the timeout killed it
  std::string out;
  std::string err;
};

// Returns `text` quoted for the shell.
inline std::string quoted(const std::string& text) {
  std::string q = "'";
  for (const char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Returns the run of `command` (program and arguments) under the shell in `dir`, with standard
// input from `input` ("" for /dev/null); ranks = 0 runs the program directly, without mpirun.
inline Run run(int ranks, const std::vector<std::string>& command, const std::filesystem::path& dir,
               const std::string& input = "") {
  std::string line = "cd " + quoted(dir.string()) +
                     " && OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1"
                     " ASAN_OPTIONS=detect_leaks=0 timeout -k 10 " +
                     std::to_string(kTimeoutSeconds) + " ";
  if (ranks > 0) {
    line += quoted(RPCOVER_MPIEXEC) + " -np " + std::to_string(ranks) +
            " --oversubscribe --bind-to none ";
  }
  for (const std::string& word : command) line += quoted(word) + " ";
  line += "< " + (input.empty() ? std::string("/dev/null") : quoted(input));
  line += " > mpirun.out 2> mpirun.err";
  const int raw = std::system(line.c_str());
  Run result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = read_all(dir / "mpirun.out");
  result.err = read_all(dir / "mpirun.err");
  std::filesystem::remove(dir / "mpirun.out");
  std::filesystem::remove(dir / "mpirun.err");
  return result;
}

// Returns the path of the built rpcover command.
inline std::string rpcover_command() { return std::string(RPCOVER_BIN_DIR) + "/rpcover"; }

// Writes `text` to `path`.
inline void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Returns the names of the files in `dir`.
inline std::vector<std::string> files_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A fresh directory for the files of one test, removed with them afterwards.
using Scratch = test_support::TempDir;

// Returns the arguments of `a` followed by those of `b`.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Runs `arguments` through rpcover alone (3 threads) and under mpirun with 1 to 4 ranks (1 or 2
// threads a rank), in `dir`, and checks that every job prints the single process's output.
inline void expect_same_as_single(const std::vector<std::string>& arguments,
                                  const std::filesystem::path& dir) {
  const auto base = joined({rpcover_command()}, arguments);
  const auto single = run(0, joined(base, {"--threads", "3"}), dir);
  ASSERT_EQ(single.status, 0) << single.err;
  ASSERT_FALSE(single.out.empty());
  for (int ranks = 1; ranks <= 4; ++ranks) {
    SCOPED_TRACE(testing::Message()
                 << arguments[0] << " " << arguments[2] << " with " << ranks << " ranks");
    const auto job = run(ranks, joined(base, {"--threads", std::to_string(ranks % 2 + 1)}), dir);
    ASSERT_EQ(job.status, 0) << job.err;
    EXPECT_EQ(job.out, single.out);
    EXPECT_EQ(job.err, "");
  }
}

}  // namespace mpi_test
