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
  write_generated(scratch.path(), {{"series.txt", "henon", "600"}});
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
    std::string single;
    expect_same_as_single(joined(options, {"series.txt", "-f", "json"}), scratch.path(), &single);
    EXPECT_NE(single.find("\"significance\""), std::string::npos) << options[0];
  }
}

#else

TEST(DistributedSignificance, BuiltWithoutMpi) {
  GTEST_SKIP() << "RPCOVER_MPI is off in this build";
}

#endif

}  // namespace
