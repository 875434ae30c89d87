// rpcover rqa, cover and sweep --surrogates under mpirun with 1 to 4 ranks give the JSON of the
// single process, byte for byte, whatever the split of the surrogates (uneven, or fewer surrogates
// than ranks), the method and the threads.

#include "cli/distributed/distributed_significance.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mpi/mpirun.hpp"

namespace {

#if RPCOVER_MPI_BUILD

using namespace mpi_test;

TEST(DistributedSignificance, SameJsonAsOneProcessForEveryRankCount) {
  Scratch scratch;
  const auto series = run(0, {rpcover_command(), "generate", "henon", "600"}, scratch.path());
  ASSERT_EQ(series.status, 0) << series.err;
  write_file(scratch.path() / "series.txt", series.out);
  const std::vector<std::vector<std::string>> cases = {
      {"rqa", "-m", "2", "-e", "0.1", "--surrogates", "11", "--surrogate-method", "iaaft"},
      {"rqa", "-m", "2", "--rate", "0.05", "--surrogates", "3", "--surrogate-method", "twin"},
      {"cover", "-m", "2", "--eps-std", "0.2", "-k", "5", "-T", "20", "--surrogates", "7",
       "--surrogate-method", "block", "--surrogate-block", "40"},
      // The same surrogates measured at every point of a sweep.
      {"sweep", "-m", "2", "--rate", "0.02:0.08:3", "--surrogates", "5"},
      {"sweep", "--measure", "cover", "-e", "0.1", "-k", "2:6:2", "-T", "10", "--surrogates", "6",
       "--surrogate-method", "shuffle"},
  };
  for (const auto& options : cases) {
    const auto base = joined({rpcover_command()}, joined(options, {"series.txt", "-f", "json"}));
    const auto single = run(0, joined(base, {"--threads", "3"}), scratch.path());
    ASSERT_EQ(single.status, 0) << single.err;
    ASSERT_NE(single.out.find("\"significance\""), std::string::npos);
    for (int ranks = 1; ranks <= 4; ++ranks) {
      SCOPED_TRACE(testing::Message()
                   << options[0] << " " << options.back() << " with " << ranks << " ranks");
      const std::string threads = std::to_string(ranks % 2 + 1);
      const auto job = run(ranks, joined(base, {"--threads", threads}), scratch.path());
      ASSERT_EQ(job.status, 0) << job.err;
      EXPECT_EQ(job.out, single.out);
      EXPECT_EQ(job.err, "");
    }
  }
}

#else

TEST(DistributedSignificance, BuiltWithoutMpi) {
  GTEST_SKIP() << "RPCOVER_MPI is off in this build";
}

#endif

}  // namespace
