// rpcover sweep under mpirun with 1 to 4 ranks: the values dealt out over the ranks, the
// table the single process writes, byte for byte, for every kind of sweep (also of cross and
// joint plots).

#include "cli/distributed/distributed_map.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mpi/mpirun.hpp"

namespace {

#if RPCOVER_MPI_BUILD

using namespace mpi_test;

TEST(DistributedSweep, EveryKindOfSweepGivesTheSingleProcessTable) {
  Scratch scratch;
  write_generated(scratch.path(),
                  {{"series.txt", "roessler", "1500"}, {"other.txt", "lorenz", "1500"}});
  const std::vector<std::vector<std::string>> cases = {
      {"--eps", "0.5:2:7", "-m", "3", "-t", "6"},  // one pass over each rank's thresholds
      {"--rate", "0.01:0.1:5", "--log", "-m", "3", "-t", "6", "-n", "manhattan"},
      {"--dimension", "1:5", "--delay", "6", "--eps", "1.2"},
      {"--measure", "cover", "--eps", "1.0", "--inputs", "2:8", "-T", "15"},
      {"--measure", "cover", "--eps", "0.5:2:3", "-T", "15"},  // fewer values than ranks
      {"--rate", "0.02:0.08:5", "-m", "2", "-t", "6", "--cross", "other.txt"},
      {"--delay", "2:8:3", "-m", "2", "--rate", "0.05", "--joint", "other.txt"},
  };
  for (const auto& options : cases) {
    expect_same_as_single(joined({"sweep", "series.txt", "-f", "json"}, options), scratch.path());
  }
}

#else

TEST(DistributedSweep, BuiltWithoutMpi) { GTEST_SKIP() << "RPCOVER_MPI is off in this build"; }

#endif

}  // namespace
