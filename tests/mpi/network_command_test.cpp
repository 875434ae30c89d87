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
  write_generated(scratch.path(), {{"series.txt", "lorenz", "1500"}});
  const std::vector<std::vector<std::string>> cases = {
      {"network", "series.txt", "-m", "3", "-t", "3", "--rate", "0.05", "-f", "json"},
      {"network", "series.txt", "-m", "3", "-t", "3", "-e", "2", "--window", "400", "--step", "150",
       "-f", "csv"},
  };
  for (const auto& arguments : cases) expect_same_as_single(arguments, scratch.path());

  // The nodes' file too is written by rank 0 alone, whole.
  expect_same_file_as_single(
      {"network", "series.txt", "-e", "1", "-f", "csv", "--betweenness", "--nodes"}, "csv",
      scratch.path());
}

#else

TEST(NetworkCommand, BuiltWithoutMpi) { GTEST_SKIP() << "RPCOVER_MPI is off in this build"; }

#endif

}  // namespace
