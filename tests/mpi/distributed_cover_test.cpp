// rpcover cover under mpirun with 1 to 4 ranks gives the JSON of the single process, byte for
// byte, whatever the split of the trials (uneven, or fewer trials than ranks) and the threads.

#include "cli/distributed/distributed_cover.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mpi/mpirun.hpp"

namespace {

#if RPCOVER_MPI_BUILD

using namespace mpi_test;

TEST(DistributedCover, SameJsonAsOneProcessForEveryRankCount) {
  Scratch scratch;
  write_generated(scratch.path(), {{"series.txt", "logistic", "2000"}});
  const std::vector<std::vector<std::string>> cases = {
      {"-e", "0.03", "-k", "10", "-T", "37", "--details"},  // 9 or 10 trials a rank
      {"-m", "2", "-t", "3", "-n", "maximum", "-e", "0.05", "-k", "5", "-T", "3",
       "--exclude-target", "--seed", "7"},  // fewer trials than ranks
      {"-e", "0.2", "-k", "0", "-T", "11", "--le"},
  };
  for (const auto& options : cases) {
    expect_same_as_single(joined({"cover", "series.txt", "-f", "json"}, options), scratch.path());
  }
  // Into a file: written once, by rank 0, whole.
  const auto job = run(3,
                       {rpcover_command(), "cover", "series.txt", "-e", "0.03", "-T", "5", "-f",
                        "json", "-o", "result.json"},
                       scratch.path());
  ASSERT_EQ(job.status, 0) << job.err;
  EXPECT_EQ(job.out, "");
  const auto single =
      run(0, {rpcover_command(), "cover", "series.txt", "-e", "0.03", "-T", "5", "-f", "json"},
          scratch.path());
  EXPECT_EQ(read_all(scratch.path() / "result.json"), single.out);
  EXPECT_EQ(files_in(scratch.path()), (std::vector<std::string>{"result.json", "series.txt"}));
}

#else

TEST(DistributedCover, BuiltWithoutMpi) { GTEST_SKIP() << "RPCOVER_MPI is off in this build"; }

#endif

}  // namespace
