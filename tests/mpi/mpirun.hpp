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
#include <stdexcept>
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

// Returns `length` samples of the generator `name` as rpcover generate writes them, run in
// `dir`. Throws std::runtime_error, which fails the test, when the command fails.
inline std::string generated(const std::string& name, const std::string& length,
                             const std::filesystem::path& dir) {
  const Run series = run(0, {rpcover_command(), "generate", name, length}, dir);
  if (series.status != 0) throw std::runtime_error("rpcover generate " + name + ": " + series.err);
  return series.out;
}

// A series file of a generator's samples.
struct Generated {
  std::string file;
  std::string name;    // the generator
  std::string length;  // samples
};

// Writes each file into `dir`, as generated() makes its series.
inline void write_generated(const std::filesystem::path& dir, const std::vector<Generated>& files) {
  for (const Generated& f : files) write_file(dir / f.file, generated(f.name, f.length, dir));
}

// Writes the two series of the tests of cross and joint plots into `dir`: roessler.txt (900
// samples) and lorenz.txt (820, another length).
inline void write_roessler_and_lorenz(const std::filesystem::path& dir) {
  write_generated(dir, {{"roessler.txt", "roessler", "900"}, {"lorenz.txt", "lorenz", "820"}});
}

// Returns how often `part` occurs in `text`, overlaps counted.
inline int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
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
inline std::vector<std::string> joined(std::vector<std::string> a,
                                       const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Runs `arguments` through rpcover alone (3 threads) and under mpirun with 1 to 4 ranks (1 or 2
// threads a rank), in `dir`, and checks that every job prints the single process's output,
// which it keeps in `single_out` when given.
inline void expect_same_as_single(const std::vector<std::string>& arguments,
                                  const std::filesystem::path& dir,
                                  std::string* single_out = nullptr) {
  const auto base = joined({rpcover_command()}, arguments);
  const auto single = run(0, joined(base, {"--threads", "3"}), dir);
  ASSERT_EQ(single.status, 0) << single.err;
  ASSERT_FALSE(single.out.empty());
  if (single_out != nullptr) *single_out = single.out;
  std::string shown;
  for (const std::string& word : arguments) shown += word + " ";
  for (int ranks = 1; ranks <= 4; ++ranks) {
    SCOPED_TRACE(testing::Message() << shown << "with " << ranks << " ranks");
    const auto job = run(ranks, joined(base, {"--threads", std::to_string(ranks % 2 + 1)}), dir);
    ASSERT_EQ(job.status, 0) << job.err;
    EXPECT_EQ(job.out, single.out);
    EXPECT_EQ(job.err, "");
  }
}

// Runs `command` (rpcover's arguments up to an option that names a file) alone and under
// mpirun with 3 ranks, the file single.EXT and job.EXT, in `dir`, and checks that the job
// prints what the single process prints and writes the same file, whole (rank 0 alone, no
// temporary left beside it).
inline void expect_same_file_as_single(const std::vector<std::string>& command,
                                       const std::string& extension,
                                       const std::filesystem::path& dir) {
  std::vector<std::string> files = files_in(dir);
  const std::string single_file = "single." + extension, job_file = "job." + extension;
  const auto base = joined({rpcover_command()}, command);
  const auto single = run(0, joined(base, {single_file}), dir);
  ASSERT_EQ(single.status, 0) << single.err;
  const auto job = run(3, joined(base, {job_file}), dir);
  ASSERT_EQ(job.status, 0) << job.err;
  EXPECT_EQ(job.out, single.out);
  EXPECT_EQ(read_all(dir / job_file), read_all(dir / single_file));
  files.push_back(single_file);
  files.push_back(job_file);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files_in(dir), files);
}

}  // namespace mpi_test
