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
  const auto series = run(0, {rpcover_command(), "generate", "roessler", "1500"}, scratch.path());
  ASSERT_EQ(series.status, 0) << series.err;
  write_file(scratch.path() / "series.txt", series.out);
  const auto other = run(0, {rpcover_command(), "generate", "lorenz", "1500"}, scratch.path());
  ASSERT_EQ(other.status, 0) << other.err;
  write_file(scratch.path() / "other.txt", other.out);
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
    const auto base = joined({rpcover_command(), "sweep", "series.txt", "-f", "json"}, options);
    const auto single = run(0, joined(base, {"--threads", "3"}), scratch.path());
    ASSERT_EQ(single.status, 0) << single.err;
    for (int ranks = 1; ranks <= 4; ++ranks) {
      SCOPED_TRACE(testing::Message()
                   << options[0] << " " << options[1] << " with " << ranks << " ranks");
      const auto job =
          run(ranks, joined(base, {"--threads", std::to_string(ranks % 2 + 1)}), scratch.path());
      ASSERT_EQ(job.status, 0) << job.err;
      EXPECT_EQ(job.out, single.out);
      EXPECT_EQ(job.err, "");
    }
  }
}

#else

TEST(DistributedSweep, BuiltWithoutMpi) { GTEST_SKIP() << "RPCOVER_MPI is off in this build"; }

#endif

}  // namespace
