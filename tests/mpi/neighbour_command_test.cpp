// The commands on a plot of fixed neighbours under mpirun print the single process's output for
// 1 to 4 ranks: the measures (on rank 0), the cover trials (each rank searching the neighbours
// and counting its share), a sweep (points dealt out) and a K the data refuse (one message).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mpi/mpirun.hpp"

namespace {

#if RPCOVER_MPI_BUILD

using namespace mpi_test;

TEST(NeighbourCommand, UnderMpiGivesTheSingleProcessOutput) {
  Scratch scratch;
  write_generated(scratch.path(), {{"series.txt", "lorenz", "1500"}});
  const std::vector<std::vector<std::string>> cases = {
      {"rqa", "series.txt", "-m", "3", "-t", "3", "--neighbours", "15", "-w", "5", "-f", "json"},
      {"cover", "series.txt", "-m", "3", "-t", "3", "--local-rate", "0.01", "-T", "37", "-k", "9",
       "--details", "-f", "json"},
      {"sweep", "series.txt", "-m", "1:4", "--neighbours", "10", "-f", "csv"},
  };
  for (const auto& arguments : cases) expect_same_as_single(arguments, scratch.path());
  const std::vector<std::string> refused = {rpcover_command(), "rqa", "series.txt", "--neighbours",
                                            "1500"};
  const auto single = run(0, refused, scratch.path());
  const auto job = run(3, refused, scratch.path());
  EXPECT_EQ(single.status, 1);
  EXPECT_EQ(job.status, 1);
  EXPECT_EQ(job.out, "");
  // Once, from rank 0 (the launcher adds its own lines about the status).
  EXPECT_EQ(job.err.find(single.err), job.err.rfind(single.err)) << job.err;
  EXPECT_NE(job.err.find(single.err), std::string::npos) << job.err;
}

#else

TEST(NeighbourCommand, BuiltWithoutMpi) { GTEST_SKIP() << "RPCOVER_MPI is off in this build"; }

#endif

}  // namespace
