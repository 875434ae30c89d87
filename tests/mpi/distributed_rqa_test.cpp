// The measures and the windowed table of one plot spread over 1 to 4 ranks equal the single
// process bit for bit: seeded random plots through the layer's driver (tiny plots with empty
// shares among them), and rpcover rqa's JSON through the command.

#include "cli/distributed/distributed_rqa.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/mpi/mpirun.hpp"

namespace {

#if RPCOVER_MPI_BUILD

using namespace mpi_test;

TEST(DistributedRqa, RandomPlotsEqualTheSingleProcessForEveryRankCount) {
  Scratch scratch;
  const std::string cases = sanitized ? "15" : "60";
  for (int ranks = 1; ranks <= 4; ++ranks) {
    SCOPED_TRACE(testing::Message() << ranks << " ranks");
    const auto job = run(ranks, {RPCOVER_RQA_DRIVER, cases, std::to_string(ranks)}, scratch.path());
    ASSERT_EQ(job.status, 0) << job.err;
    EXPECT_EQ(count_of(job.out, " ok\n"), std::stoi(cases)) << job.out;
  }
}

// A Roessler series of 2500 samples: 2488 vectors at m = 3, tau = 6, 39 work units of the
// plot's strips, split unevenly over 3 ranks; windows that do not divide evenly over the ranks.
TEST(DistributedRqa, CommandGivesTheSingleProcessJson) {
  Scratch scratch;
  write_generated(scratch.path(), {{"series.txt", "roessler", "2500"}});
  const std::vector<std::vector<std::string>> cases = {
      {"rqa", "series.txt", "-m", "3", "-t", "6", "-e", "1.2", "-f", "json"},
      {"rqa", "series.txt", "-m", "2", "-t", "4", "--rate", "0.05", "-n", "maximum", "-w", "3",
       "--lmin", "3", "-f", "json"},
      {"rqa", "series.txt", "-m", "3", "-t", "6", "-e", "1.2", "--window", "700", "--step", "333",
       "-f", "json"},
      {"rqa", "series.txt", "-e", "0.3", "--window", "2500", "-f", "json"},  // one window
  };
  for (const auto& arguments : cases) expect_same_as_single(arguments, scratch.path());

  // The histograms file too is written by rank 0 alone, whole.
  expect_same_file_as_single(
      {"rqa", "series.txt", "-m", "3", "-t", "6", "-e", "1.2", "-f", "json", "--histograms"},
      "json", scratch.path());
}

// Cross and joint plots of two files: the threshold resolved on rank 0 (a rate over the cross
// plot, each series' own for the joint plot), windows dealt out over the ranks; and a rate
// resolved in every window, by the rank that measures it.
TEST(DistributedRqa, CrossJointAndWindowRateCommandsGiveTheSingleProcessJson) {
  Scratch scratch;
  write_roessler_and_lorenz(scratch.path());
  const std::vector<std::vector<std::string>> cases = {
      {"rqa", "roessler.txt", "--cross", "lorenz.txt", "-m", "2", "-t", "5", "--rate", "0.05", "-f",
       "json"},
      {"rqa", "roessler.txt", "--cross", "lorenz.txt", "--eps-std", "0.2", "--window", "300",
       "--step", "170", "-f", "json"},
      {"rqa", "lorenz.txt", "--joint", "lorenz.txt", "-m", "3", "-t", "4", "--rate", "0.1", "-f",
       "json"},
      {"rqa", "lorenz.txt", "--joint", "lorenz.txt", "-e", "3", "--window", "250", "--step", "90",
       "-f", "json"},
      {"rqa", "lorenz.txt", "-m", "2", "--rate", "0.05", "--window", "300", "--step", "130",
       "--window-rate", "-f", "json"},
  };
  for (const auto& arguments : cases) expect_same_as_single(arguments, scratch.path());
}

// A series with gaps under --missing exclude: the whole plot's work units shared out (its rate
// resolved on rank 0), windows and their own rates dealt out over the ranks, each window's
// excluded vectors carried with its row.
TEST(DistributedRqa, MissingSamplesExcludedGiveTheSingleProcessJson) {
  Scratch scratch;
  std::string text, line;
  std::istringstream lines(generated("lorenz", "700", scratch.path()));
  for (std::size_t t = 0; std::getline(lines, line); ++t)
    text += (t % 61 == 7 ? "NA" : line) + "\n";
  write_file(scratch.path() / "gaps.txt", text);
  const std::vector<std::vector<std::string>> cases = {
      {"rqa", "gaps.txt", "--missing", "exclude", "-m", "2", "-t", "4", "--rate", "0.05", "-f",
       "json"},
      {"rqa", "gaps.txt", "--missing", "exclude", "-m", "3", "-t", "5", "-e", "1.5", "-w", "2",
       "--lmin", "3", "-f", "json"},
      {"rqa", "gaps.txt", "--missing", "exclude", "-e", "2", "-w", "3", "--window", "250", "--step",
       "90", "-f", "json"},
      {"rqa", "gaps.txt", "--missing", "exclude", "--rate", "0.05", "--window", "300", "--step",
       "130", "--window-rate", "-f", "json"},
  };
  for (const auto& arguments : cases) expect_same_as_single(arguments, scratch.path());
  expect_same_file_as_single(
      {"rqa", "gaps.txt", "--missing", "exclude", "-e", "2", "-f", "json", "--histograms"}, "json",
      scratch.path());
}

#else

TEST(DistributedRqa, BuiltWithoutMpi) { GTEST_SKIP() << "RPCOVER_MPI is off in this build"; }

#endif

}  // namespace
