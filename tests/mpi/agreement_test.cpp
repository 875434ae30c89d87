// The layer's exchanges and its failure handling under mpirun with 1 to 4 ranks, through the
// layer's own driver: the same data on every rank, and a failure on any one rank ending every
// rank with one message on standard error and the status of the failure's kind.

#include "cli/distributed/agreement.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/mpi/mpirun.hpp"

namespace {

#if RPCOVER_MPI_BUILD

using mpi_test::count_of;
using mpi_test::run;
using mpi_test::Scratch;

TEST(MpiExchange, EveryRankGetsRootsDataAndRootGetsEveryResultInOrder) {
  Scratch scratch;
  for (const char* seed : {"1", "2", "3"}) {
    const auto single = run(0, {RPCOVER_LAYER_DRIVER, "exchange", seed}, scratch.path());
    ASSERT_EQ(single.status, 0) << single.err;
    for (int ranks = 1; ranks <= 4; ++ranks) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << ranks << " ranks");
      const auto job = run(ranks, {RPCOVER_LAYER_DRIVER, "exchange", seed}, scratch.path());
      ASSERT_EQ(job.status, 0) << job.err;
      EXPECT_EQ(count_of(job.out, " same\n"), ranks);
      EXPECT_EQ(count_of(job.out, "differs"), 0);
      // Past the per-rank lines the output is that of the single process.
      EXPECT_EQ(job.out.substr(job.out.find("fingerprint")),
                single.out.substr(single.out.find("fingerprint")));
    }
  }
}

struct Kind {
  const char* name;
  int status;
  const char* message;
};

// Runs a job of `ranks` in which `failing` (-1: every rank) fails with `kind`, and checks that
// every rank left with the kind's status and that the message appears once, naming the rank
// where it came from another rank than 0 (a cancellation has no message of its own).
void expect_failure(const Kind& kind, int ranks, int failing) {
  SCOPED_TRACE(testing::Message() << kind.name << " on rank " << failing << " of " << ranks);
  Scratch scratch;
  const auto job = run(ranks, {RPCOVER_LAYER_DRIVER, "fail", std::to_string(failing), kind.name},
                       scratch.path());
  EXPECT_EQ(job.status, kind.status) << job.err;
  EXPECT_EQ(job.out, "");
  EXPECT_EQ(count_of(job.err, "layer_driver: "), 1) << job.err;
  EXPECT_EQ(count_of(job.err, kind.message), 1) << job.err;
  const bool named = failing > 0 && std::string(kind.name) != "cancelled";
  EXPECT_EQ(count_of(job.err, "rank " + std::to_string(failing) + ": "), named ? 1 : 0) << job.err;
}

const Kind kData{"data", 1, "data.txt:17:2: \"1.2.3\" is not a number"};

TEST(MpiAgreement, FailureOfEveryKindKeepsItsStatus) {
  const Kind kinds[] = {{"usage", 2, "--inputs 99 is more than the columns"},
                        kData,
                        {"invalid", 1, "eps must be finite and > 0"},
                        {"cancelled", 130, "cancelled"},
                        {"other", 1, "bad_alloc"}};
  for (const Kind& kind : kinds) {
    for (const int failing : {-1, 0, 2}) expect_failure(kind, 3, failing);
  }
}

TEST(MpiAgreement, FailureOnAnyRankEndsTheJobWithOneMessage) {
  for (int ranks = 1; ranks <= 4; ++ranks) {
    for (int failing = 0; failing < ranks; ++failing) expect_failure(kData, ranks, failing);
  }
}

TEST(MpiAgreement, NoFailureGoesOn) {
  Scratch scratch;
  const auto job = run(3, {RPCOVER_LAYER_DRIVER, "fail", "7", "data"}, scratch.path());
  EXPECT_EQ(job.status, 0) << job.err;
  EXPECT_EQ(job.out, "no failure\n");
}

// A rank killed in the middle of a step takes the whole job down: mpirun ends (no hang) with
// a failure status, and rank 0 never writes what it would have written after the step.
TEST(MpiAgreement, KilledRankEndsTheJobWithoutOutput) {
  Scratch scratch;
  for (int ranks = 2; ranks <= 4; ++ranks) {
    for (int killed = 0; killed < ranks; ++killed) {
      SCOPED_TRACE(testing::Message() << "rank " << killed << " of " << ranks << " killed");
      const auto job =
          run(ranks, {RPCOVER_LAYER_DRIVER, "kill", std::to_string(killed), "result.txt"},
              scratch.path());
      EXPECT_NE(job.status, 0);
      EXPECT_NE(job.status, 124) << "timed out";
      EXPECT_FALSE(std::filesystem::exists(scratch.path() / "result.txt"));
    }
  }
}

// The command itself: a run that fails under mpirun fails as the single process does (same
// status, its message once) and leaves no output file.
TEST(MpiCommandFailure, BadInputEndsTheJobAsTheSingleProcess) {
  Scratch scratch;
  std::string text;
  for (int i = 0; i < 40; ++i) text += std::to_string(i % 7) + " " + std::to_string(i) + "\n";
  mpi_test::write_file(scratch.path() / "good.txt", text);
  text.replace(text.find("\n2 16\n") + 1, 4, "1.2.3");
  mpi_test::write_file(scratch.path() / "bad.txt", text);
  const std::vector<std::vector<std::string>> cases = {
      {"cover", "bad.txt", "-e", "0.5"},                          // not a number, line 17
      {"cover", "missing.txt", "-e", "0.5"},                      // no such file
      {"cover", "good.txt", "-c", "3", "-e", "0.5"},              // no such column
      {"cover", "good.txt", "-m", "30", "-t", "2", "-e", "0.5"},  // too short to embed
      {"cover", "good.txt", "-e", "0.5", "-k", "41"},             // more inputs than columns
      {"cover", "good.txt", "-e", "-1"},                          // a usage error
      {"plot", "bad.txt", "-e", "0.5"},                           // a subcommand rank 0 runs alone
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments[0] + " " + arguments[1] + " " + arguments.back());
    std::vector<std::string> command{mpi_test::rpcover_command()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.insert(command.end(), {"-o", "out.file"});
    const auto single = run(0, command, scratch.path());
    ASSERT_NE(single.status, 0);
    ASSERT_FALSE(single.err.empty());
    const auto job = run(3, command, scratch.path());
    EXPECT_EQ(job.status, single.status) << job.err;
    EXPECT_EQ(count_of(job.err, single.err), 1) << job.err;
    EXPECT_EQ(mpi_test::files_in(scratch.path()),
              (std::vector<std::string>{"bad.txt", "good.txt"}));
  }
}

// A rank killed in the middle of the count, or the job stopped by SIGTERM to mpirun, ends
// every rank promptly with a failure status and leaves no output file.
TEST(MpiCommandFailure, KilledRankOrStoppedJobLeavesNoOutput) {
  Scratch scratch;
  const auto series =
      run(0, {mpi_test::rpcover_command(), "generate", "logistic", "100000"}, scratch.path());
  ASSERT_EQ(series.status, 0) << series.err;
  mpi_test::write_file(scratch.path() / "series.txt", series.out);
  const std::string script = std::string(RPCOVER_SOURCE_DIR) + "/tests/mpi/stop_job.sh";
  const std::vector<std::pair<std::string, std::string>> stops = {
      {"kill", "1"}, {"kill", "0"}, {"kill", "2"}, {"term", "0"}};
  for (const auto& [how, rank] : stops) {
    SCOPED_TRACE(how + " " + rank);
    const auto stopped = run(0,
                             {"bash",
                              script,
                              how,
                              rank,
                              RPCOVER_MPIEXEC,
                              "-np",
                              "3",
                              "--oversubscribe",
                              "--bind-to",
                              "none",
                              mpi_test::rpcover_command(),
                              "cover",
                              "series.txt",
                              "-e",
                              "0.03",
                              "-T",
                              "1000000",
                              "--threads",
                              "2",
                              "-o",
                              "out.json"},
                             scratch.path());
    const int status = std::stoi(stopped.out);
    EXPECT_NE(status, 0) << stopped.err;
    EXPECT_NE(status, 124) << "the job did not end";
    EXPECT_NE(status, 125) << stopped.err;
    EXPECT_EQ(mpi_test::files_in(scratch.path()), std::vector<std::string>{"series.txt"});
  }
}

#else

TEST(MpiAgreement, BuiltWithoutMpi) { GTEST_SKIP() << "RPCOVER_MPI is off in this build"; }

#endif

}  // namespace
