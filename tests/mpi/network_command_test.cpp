// rpcover network under mpirun prints the single process's output for 1 to 4 ranks: the whole
// plot (measured on rank 0, the others waiting) and windows dealt out over the ranks, with the
// per-node table written once, whole, by rank 0.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mpi/mpirun.hpp"

namespace {

#if RPCOVER_MPI_BUILD

using namespace mpi_test;

TEST(NetworkCommand, UnderMpiGivesTheSingleProcessOutput) {
  Scratch scratch;
  const auto series = run(0, {rpcover_command(), "generate", "lorenz", "1500"}, scratch.path());
  ASSERT_EQ(series.status, 0) << series.err;
  write_file(scratch.path() / "series.txt", series.out);
  const std::vector<std::vector<std::string>> cases = {
      {"network", "series.txt", "-m", "3", "-t", "3", "--rate", "0.05", "-f", "json"},
      {"network", "series.txt", "-m", "3", "-t", "3", "-e", "2", "--window", "400", "--step", "150",
       "-f", "csv"},
  };
  for (const auto& arguments : cases) expect_same_as_single(arguments, scratch.path());

  const std::vector<std::string> nodes = {
      rpcover_command(), "network", "series.txt", "-e", "1", "-f", "csv",
      "--betweenness",   "--nodes"};
  const auto single = run(0, joined(nodes, {"single.csv"}), scratch.path());
  ASSERT_EQ(single.status, 0) << single.err;
  const auto job = run(3, joined(nodes, {"job.csv"}), scratch.path());
  ASSERT_EQ(job.status, 0) << job.err;
  EXPECT_EQ(job.out, single.out);
  EXPECT_EQ(read_all(scratch.path() / "job.csv"), read_all(scratch.path() / "single.csv"));
  EXPECT_EQ(files_in(scratch.path()),
            (std::vector<std::string>{"job.csv", "series.txt", "single.csv"}));
}

#else

TEST(NetworkCommand, BuiltWithoutMpi) { GTEST_SKIP() << "RPCOVER_MPI is off in this build"; }

#endif

}  // namespace
