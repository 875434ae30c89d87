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

const std::string program = std::string(RPCOVER_BIN_DIR) + "/.colscan";
const std::string signals[] = {"logistic", "ar", "sine", "random"};

std::string file_of(const std::string& signal) { return ".colscan-" + signal + ".csv"; }

void expect_full_sweep(const fs::path& path) {
  const auto lines = sweep_output::read_lines(path);
  ASSERT_EQ(lines.size(), 49u) << path;
  for (int k = 2; k <= 50; ++k) {
    const auto& line = lines[static_cast<std::size_t>(k - 2)];
    EXPECT_EQ(line.key, std::to_string(k)) << path;
    const double value = sweep_output::number(line.value);
    // At most 496 packed rows of 500 can be wrong.
    EXPECT_GE(value, 0.0) << path << " k = " << k;
    EXPECT_LE(value, 0.992) << path << " k = " << k;
  }
}

TEST(Colscan, WritesFourSweepsOfFortyNineLines) {
  TempDir tmp;
  const auto run = run_program(program, {"ignored"}, tmp.path().string());
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "");
  std::set<std::string> expected;
  for (const std::string& s : signals) {
    expected.insert(file_of(s));
    expect_full_sweep(tmp.path() / file_of(s));
  }
  EXPECT_EQ(sweep_output::entries(tmp.path()), expected);
  // More inputs can only help the cover: the curves fall overall.
  for (const std::string& s : signals) {
    const auto lines = sweep_output::read_lines(tmp.path() / file_of(s));
    EXPECT_GT(std::stod(lines.front().value), std::stod(lines.back().value)) << s;
  }
}

// A name taken by a directory cannot be opened, not even by root: the sweeps
// before it keep their results and the program stops at that file.
TEST(Colscan, StopsAtAnOutputItCannotCreate) {
  TempDir tmp;
  fs::create_directory(tmp.path() / file_of("ar"));
  const auto run = run_program(program, {}, tmp.path().string());
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, "Open error: .colscan-ar.csv\n");
  expect_full_sweep(tmp.path() / file_of("logistic"));
  EXPECT_EQ(sweep_output::entries(tmp.path()),
            (std::set<std::string>{file_of("logistic"), file_of("ar")}));
}

// With standard descriptors closed, the first result file must not take the
// place of standard output and receive the message of the failed second one.
TEST(Colscan, ClosedStandardDescriptorsLeaveTheResultsClean) {
  const std::vector<std::vector<int>> cases = {{1}, {0, 1, 2}, {0}};
  for (const auto& closed : cases) {
    SCOPED_TRACE(::testing::PrintToString(closed));
    TempDir tmp;
    fs::create_directory(tmp.path() / file_of("ar"));
    const auto run = sweep_output::run_with_closed_descriptors(program, {}, tmp.path(), closed);
    EXPECT_EQ(run.status, 255);
    expect_full_sweep(tmp.path() / file_of("logistic"));
  }
}

// A line cut by a file-size limit is taken back: the file ends with the last
// whole line, and the program stops with its message.
TEST(Colscan, ALineCutByTheFileSizeLimitIsTakenBack) {
  for (const rlim_t limit : {rlim_t{1}, rlim_t{40}, rlim_t{95}}) {
    SCOPED_TRACE(limit);
    TempDir tmp;
    const auto run = sweep_output::run_with_file_size_limit(program, {}, tmp.path(), limit);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "Open error: " + file_of("logistic") + "\n");
    const std::string text = test_support::read_file(tmp.path() / file_of("logistic"));
    EXPECT_LE(text.size(), limit);
    EXPECT_TRUE(text.empty() || text.back() == '\n') << text;
    const auto lines = sweep_output::read_lines(tmp.path() / file_of("logistic"));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].key, std::to_string(i + 2));
    }
    if (limit > 40) {
      EXPECT_GE(lines.size(), 4u);
    }
  }
}

TEST(Colscan, StopsInARemovedWorkingDirectory) {
  const auto run = sweep_output::run_in_removed_directory(program, {});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, "Open error: .colscan-logistic.csv\n");
}

TEST(Colscan, StopsWhenALineCannotBeWrittenOut) {
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full";
  }
  TempDir tmp;
  const auto run = sweep_output::run_with_full_output(program, {}, tmp.path(), file_of("logistic"));
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, "Open error: .colscan-logistic.csv\n");
  EXPECT_EQ(sweep_output::entries(tmp.path()), (std::set<std::string>{file_of("logistic")}));
}

}  // namespace
