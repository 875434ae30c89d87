// A corridor threshold spread over 1 to 4 ranks gives the single process's JSON: the measures,
// the windows, a cross plot and the cover error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mpi/mpirun.hpp"

namespace {

#if RPCOVER_MPI_BUILD

using namespace mpi_test;

TEST(DistributedCorridor, CommandsGiveTheSingleProcessJson) {
  Scratch scratch;
  write_roessler_and_lorenz(scratch.path());
  const std::vector<std::vector<std::string>> cases = {
      {"rqa", "roessler.txt", "-m", "3", "-t", "6", "--corridor", "0.5:1.5", "-f", "json"},
      {"rqa", "roessler.txt", "-m", "2", "--corridor", "0.3:1", "--le", "-n", "maximum", "--window",
       "300", "--step", "170", "-f", "json"},
      {"rqa", "roessler.txt", "--cross", "lorenz.txt", "-m", "2", "--corridor", "1:4", "-f",
       "json"},
      {"cover", "lorenz.txt", "-m", "2", "--corridor", "0.5:3", "-T", "50", "-f", "json"},
  };
  for (const auto& arguments : cases) expect_same_as_single(arguments, scratch.path());
}

#else

TEST(DistributedCorridor, BuiltWithoutMpi) { GTEST_SKIP() << "RPCOVER_MPI is off in this build"; }

#endif

}  // namespace
