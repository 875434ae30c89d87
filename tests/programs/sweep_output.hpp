#pragma once

// Reading the result files of the sweep programs in their end-to-end tests.

#include "tests/support/files.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/sanitized.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace sweep_output {

// True in a build under AddressSanitizer, where the full sweeps over 10^8-cell
// matrices take minutes instead of seconds; those runs are left to the plain
// build and the sanitized one covers the fast paths.
inline constexpr bool sanitized = test_support::kSanitized;

// One line of a result file: the parameter and the measured value, as text.
struct Line {
  std::string key;
  std::string value;
};

// Returns the lines of `path`, each split at its one space. A line that is not
// "key value" with one space between two non-empty fields, or a file that does
// not end in a line feed, is a test failure.
inline std::vector<Line> read_lines(const std::filesystem::path& path) {
  const std::string text = test_support::read_file(path);
  EXPECT_TRUE(text.empty() || text.back() == '\n') << path << " does not end in a line feed";
  std::vector<Line> lines;
  std::istringstream rows(text);
  std::string row;
  while (std::getline(rows, row)) {
    const auto space = row.find(' ');
    const bool two_fields = space != std::string::npos && space > 0 && space + 1 < row.size() &&
                            row.find(' ', space + 1) == std::string::npos;
    EXPECT_TRUE(two_fields) << path << ": \"" << row << "\"";
    if (two_fields) {
      lines.push_back({row.substr(0, space), row.substr(space + 1)});
    }
  }
  return lines;
}

// Returns the number `text` holds, after checking that it is written as a
// default-formatted stream writes it (6 significant digits, no trailing
// zeros, exponent only for very small or large values).
inline double number(const std::string& text) {
  const double x = std::stod(text);
  std::ostringstream again;
  again << x;
  EXPECT_EQ(again.str(), text) << "not in the default stream format";
  return x;
}

// Returns the names of the entries of `dir`.
inline std::set<std::string> entries(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Runs `program` in a fresh working directory that is removed just before the
// program starts, which stops root as well as anyone else.
inline test_support::RunResult run_in_removed_directory(const std::string& program,
                                                        const std::vector<std::string>& args) {
  test_support::TempDir tmp;
  const std::filesystem::path work = tmp.path() / "work";
  std::filesystem::create_directory(work);
  return test_support::run_program(program, args, work.string(),
                                   [&] { std::filesystem::remove(work); });
}

// Runs `program` in `dir` with its result file `output` linked to /dev/full,
// so that the first line it flushes cannot be written out.
inline test_support::RunResult run_with_full_output(const std::string& program,
                                                    const std::vector<std::string>& args,
                                                    const std::filesystem::path& dir,
                                                    const std::string& output) {
  std::filesystem::create_symlink("/dev/full", dir / output);
  return test_support::run_program(program, args, dir.string());
}

// Runs `program` in `dir` with the descriptors `closed` (of 0, 1, 2) closed,
// as a shell's ">&-" leaves them.
inline test_support::RunResult run_with_closed_descriptors(const std::string& program,
                                                           const std::vector<std::string>& args,
                                                           const std::filesystem::path& dir,
                                                           const std::vector<int>& closed) {
  return test_support::run_program(program, args, dir.string(), [&] {
    for (const int fd : closed) {
      close(fd);
    }
  });
}

// Runs `program` in `dir` under a file-size limit of `bytes` with SIGXFSZ
// ignored, so that a write past the limit fails (EFBIG) after writing what
// still fits.
inline test_support::RunResult run_with_file_size_limit(const std::string& program,
                                                        const std::vector<std::string>& args,
                                                        const std::filesystem::path& dir,
                                                        rlim_t bytes) {
  return test_support::run_program(program, args, dir.string(), [bytes] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
}

}  // namespace sweep_output
