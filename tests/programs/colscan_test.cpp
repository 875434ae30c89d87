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
