/*
 * Runs the length sweep program in temporary directories and checks how it takes its threshold
 * argument, what it writes and how it stops. The threshold's printed form is part of both file
 * names, and the logistic file is finished before the ar file is opened, so blocking one name
 * picks the point of failure. Tests that need a whole sweep are skipped in sanitized builds.
 */
#include "programs/sweep_steps.hpp"
#include "tests/programs/sweep_output.hpp"
#include "tests/support/run_program.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::run_program;
using test_support::TempDir;

const std::string program = std::string(RPCOVER_BIN_DIR) + "/.lenscan";

TEST(Lenscan, WithoutANonZeroThresholdPrintsTheUsageLine) {
  // Text with no leading number, such as abc, counts as zero, and -0 compares equal to zero, so
  // these cases all end at the usage line before a file is created.
  const std::vector<std::vector<std::string>> cases = {{}, {"0"}, {"0.0"}, {"abc"}, {"-0"}};
  for (const auto& args : cases) {
    TempDir tmp;
    const auto run = run_program(program, args, tmp.path().string());
    const std::string shown = args.empty() ? "(none)" : args[0];
    EXPECT_EQ(run.status, 255) << shown;
    EXPECT_EQ(run.out, "./.lenscan recrate\n") << shown;
    EXPECT_TRUE(sweep_output::entries(tmp.path()).empty()) << shown;
  }
}

// Checks one finished sweep: one line per length, in order, values not negative.
void expect_full_sweep(const fs::path& path) {
  const auto lines = sweep_output::read_lines(path);
  // The expected lengths come from the shared header, not from a copy here. The sizes must match
  // before the loop, which indexes both vectors with i.
  const std::vector<int> lengths = rpcover::detail::sweep_lengths();
  ASSERT_EQ(lines.size(), lengths.size()) << path;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].key, std::to_string(lengths[i])) << path;
    const double value = sweep_output::number(lines[i].value);
    EXPECT_GE(value, 0.0) << path << " N = " << lines[i].key;
    EXPECT_LE(value, 1.0) << path << " N = " << lines[i].key;
  }
}

TEST(Lenscan, SweepsBothSignalsOverAllLengths) {
  if (sweep_output::sanitized) {
    GTEST_SKIP() << "full sweep: plain build only";
  }
  TempDir tmp;
  const auto run = run_program(program, {"0.03", "extra"}, tmp.path().string());
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(sweep_output::entries(tmp.path()),
            (std::set<std::string>{".lenscan-0.03-logistic.csv", ".lenscan-0.03-ar.csv"}));
  expect_full_sweep(tmp.path() / ".lenscan-0.03-logistic.csv");
  expect_full_sweep(tmp.path() / ".lenscan-0.03-ar.csv");
}

// A negative threshold is accepted; no cell recurs, so no search can err. The
// first file's results survive when the second cannot be created.
TEST(Lenscan, NegativeThresholdRunsAndTheSecondOutputIsChecked) {
  if (sweep_output::sanitized) {
    GTEST_SKIP() << "full sweep: plain build only";
  }
  TempDir tmp;
  // The double hyphen is the separator followed by the minus sign of -1. A directory under this
  // name makes the second open fail.
  fs::create_directory(tmp.path() / ".lenscan--1-ar.csv");
  const auto run = run_program(program, {"-1"}, tmp.path().string());
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, "Open error: .lenscan--1-ar.csv\n");
  const auto lines = sweep_output::read_lines(tmp.path() / ".lenscan--1-logistic.csv");
  ASSERT_EQ(lines.size(), 212u);
  for (const auto& line : lines) {
    // The value is compared as text, so 0.0 or -0 would fail.
    EXPECT_EQ(line.value, "0") << "N = " << line.key;
  }
}

// ".lenscan -1 >&-" with the second file uncreatable: the first file must not
// sit on descriptor 1 and receive the message as its 213th line.
TEST(Lenscan, ClosedStandardOutputLeavesTheFirstFileClean) {
  if (sweep_output::sanitized) {
    GTEST_SKIP() << "full sweep: plain build only";
  }
  TempDir tmp;
  // The blocked second name is what makes the program print a message; a successful sweep prints
  // nothing that could land in the first file.
  fs::create_directory(tmp.path() / ".lenscan--1-ar.csv");
  const auto run = sweep_output::run_with_closed_descriptors(program, {"-1"}, tmp.path(), {1});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(sweep_output::read_lines(tmp.path() / ".lenscan--1-logistic.csv").size(), 212u);
}

TEST(Lenscan, ThresholdTextNamesTheFilesAndAFailedOpenStopsAtOnce) {
  // The name carries the parsed number printed again, not the argument's text: 1e-5 becomes 1e-05,
  // while leading blanks, trailing letters and extra zeros disappear. nan gets past the zero check
  // because it compares unequal to zero.
  const std::pair<std::string, std::string> cases[] = {
      {"0.03", ".lenscan-0.03-logistic.csv"},
      {"1e-5", ".lenscan-1e-05-logistic.csv"},
      {"  0.0300abc", ".lenscan-0.03-logistic.csv"},
      {"nan", ".lenscan-nan-logistic.csv"},
  };
  for (const auto& [arg, name] : cases) {
    TempDir tmp;
    // Blocking the first file stops the program before it sweeps, so this test needs no skip in
    // sanitized builds.
    fs::create_directory(tmp.path() / name);
    const auto run = run_program(program, {arg}, tmp.path().string());
    EXPECT_EQ(run.status, 255) << arg;
    EXPECT_EQ(run.out, "Open error: " + name + "\n") << arg;
    EXPECT_EQ(sweep_output::entries(tmp.path()), std::set<std::string>{name}) << arg;
  }
  const auto run = sweep_output::run_in_removed_directory(program, {"0.03"});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, "Open error: .lenscan-0.03-logistic.csv\n");
}

TEST(Lenscan, StopsWhenALineCannotBeWrittenOut) {
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full";
  }
  TempDir tmp;
  const auto run =
      sweep_output::run_with_full_output(program, {"0.5"}, tmp.path(), ".lenscan-0.5-logistic.csv");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, "Open error: .lenscan-0.5-logistic.csv\n");
}

}  // namespace
