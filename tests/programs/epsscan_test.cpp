/*
 * Runs the threshold sweep program as a child process in a temporary directory and judges it by
 * exit status, printed text and the files it leaves. One test checks the keys and value range of a
 * full sweep. The others make the output impossible to open or to write, and expect status 255
 * with a single message.
 */
#include "tests/programs/sweep_output.hpp"
#include "tests/support/run_program.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using test_support::run_program;
using test_support::TempDir;

const std::string program = std::string(RPCOVER_BIN_DIR) + "/.epsscan";
const std::string output = ".epsscan-ar.csv";

TEST(Epsscan, WritesFortyNineThresholds) {
  if (sweep_output::sanitized) {
    GTEST_SKIP() << "full sweep: plain build only";
  }
  TempDir tmp;
  const auto run = run_program(program, {"ignored", "arguments"}, tmp.path().string());
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(sweep_output::entries(tmp.path()), std::set<std::string>{output});
  const auto lines = sweep_output::read_lines(tmp.path() / output);
  // The count is asserted first because the next lines index into the vector. Keys grow by a
  // factor of 1.1: 0.01, 0.011, and after 48 steps 0.01 * 1.1^48 = 0.970172.
  ASSERT_EQ(lines.size(), 49u);
  EXPECT_EQ(lines.front().key, "0.01");
  EXPECT_EQ(lines[1].key, "0.011");
  EXPECT_EQ(lines.back().key, "0.970172");
  for (const auto& line : lines) {
    sweep_output::number(line.key);
    const double value = sweep_output::number(line.value);
    EXPECT_GE(value, 0.0) << line.key;
    EXPECT_LE(value, 1.0) << line.key;
  }
}

TEST(Epsscan, StopsAtOnceWhenItsOutputCannotBeCreated) {
  TempDir tmp;
  fs::create_directory(tmp.path() / output);
  const auto run = run_program(program, {}, tmp.path().string());
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, "Open error: .epsscan-ar.csv\n");

  const auto removed = sweep_output::run_in_removed_directory(program, {});
  EXPECT_EQ(removed.status, 255);
  EXPECT_EQ(removed.out, "Open error: .epsscan-ar.csv\n");
}

TEST(Epsscan, StopsWhenALineCannotBeWrittenOut) {
  // On Linux /dev/full opens normally and then refuses writes, so the failure comes after a
  // successful open.
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full";
  }
  TempDir tmp;
  const auto run = sweep_output::run_with_full_output(program, {}, tmp.path(), output);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, "Open error: .epsscan-ar.csv\n");
}

}  // namespace
