/*
 * Runs the cover command through run_cli on series fed to standard input and holds its output
 * against two references: the library's own estimate, computed in process, and the command's JSON
 * for the same arguments. The first test builds one series twice, once by a library call and once
 * by the generate command, so it checks the pipe as well as the estimate. The others fix the exit
 * status and message of failing runs and the split between summary and trials table.
 */
#include "cli/cover_command.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/generate_command.hpp"
#include "cover/cover_estimate.hpp"
#include "phase/phase_space.hpp"
#include "tests/cli/run_cli.hpp"
#include "tests/support/files.hpp"
#include "tests/support/temp_dir.hpp"

namespace rpcover::cli {
namespace {

// `rpcover generate ... | rpcover cover -` gives the library's estimate on the same series.
TEST(CoverCommand, PipedSeriesGivesTheLibraryResult) {
  GenerateSettings generate;
  generate.name = "henon";
  generate.length = 700;
  const std::vector<double> series = generate_series(generate);
  const cli_test::CliResult generated = cli_test::run_cli({"generate", "henon", "700"});
  ASSERT_EQ(generated.status, 0);

  // The long and short flags here must stay in step with the CoverOptions below, since the results
  // are compared for exact equality: -k 12 is inputs, -T 50 is trials, -m 2 -t 3 is the embedding
  // {2, 3}.
  const cli_test::CliResult run = cli_test::run_cli(
      {"cover",     "-",  "-m", "2",   "-t", "3",      "-n", "maximum",          "-e",
       "0.2",       "-k", "12", "-T",  "50", "--seed", "99", "--exclude-target", "--details",
       "--threads", "3",  "-f", "json"},
      generated.out);
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json j = nlohmann::json::parse(run.out);

  CoverOptions options;
  options.inputs = 12;
  options.trials = 50;
  options.seed = 99;
  options.exclude_target = true;
  options.details = true;
  // One thread here against --threads 3 in the command: the equalities below hold only if the
  // estimate does not depend on the thread count.
  options.threads = 1;
  const CoverResult expected =
      cover_error(embed(series, {2, 3}), {Norm::maximum, Comparison::less, 0.2}, options);
  EXPECT_EQ(j["n"], expected.n);
  EXPECT_EQ(j["eps"].get<double>(), 0.2);
  EXPECT_EQ(j["mean_error"].get<double>(), expected.mean_error);
  EXPECT_EQ(j["mean_error_over_n"].get<double>(), expected.mean_error_over_n);
  EXPECT_EQ(j["standard_error"].get<double>(), expected.standard_error);
  EXPECT_EQ(j["trials"], 50);
  EXPECT_EQ(j["inputs"], 12);
  EXPECT_EQ(j["seed"], 99);
  ASSERT_EQ(j["details"].size(), 50u);
  for (std::size_t t = 0; t < expected.details.size(); ++t) {
    EXPECT_EQ(j["details"][t]["inputs"].get<std::vector<int>>(), expected.details[t].inputs);
    EXPECT_EQ(j["details"][t]["target"], expected.details[t].target);
    EXPECT_EQ(j["details"][t]["error_count"], expected.details[t].error_count);
  }
  EXPECT_EQ(j["parameters"]["norm"], "maximum");
  EXPECT_EQ(j["parameters"]["dimension"], 2);
  EXPECT_EQ(j["parameters"]["delay"], 3);
  EXPECT_EQ(j["parameters"]["exclude_target"], true);
  EXPECT_FALSE(j.contains("rate"));
}

TEST(CoverCommand, MoreInputsThanVectorsIsADataError) {
  // Three values cannot give five distinct input vectors. The arguments themselves are valid, so
  // the status is 1, not the 2 of a usage error, and the message names stdin as the source.
  const cli_test::CliResult run = cli_test::run_cli({"cover", "-e", "0.1", "-k", "5"}, "1\n2\n3\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("stdin: ", 0), 0u) << run.err;
}

// CSV and TSV hold one table a file: --details alone gives the trials table, --details-file
// puts it in a file of its own beside the summary; JSON keeps both in one document.
TEST(CoverCommand, DetailsAreOneTableAFile) {
  std::string series;
  // Steps of 7 modulo 13 give 0, 7, 1, 8, 2 and so on, a fixed series that repeats after 13
  // values.
  for (int i = 0; i < 60; ++i) series += std::to_string(i * 7 % 13) + "\n";
  const std::vector<std::string> base = {"cover", "-e", "3", "-k", "2", "-T", "3"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = base;
    args.insert(args.end(), extra.begin(), extra.end());
    return cli_test::run_cli(args, series);
  };
  const cli_test::CliResult json = with({"--details", "-f", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json j = nlohmann::json::parse(json.out);
  // The expected CSV is rebuilt from the JSON run, which works because runs with equal arguments
  // draw the same trials. The two inputs of -k 2 are joined by a space, so they stay in one
  // comma-separated field.
  std::string trials = "trial,inputs,target,error_count\n";
  for (std::size_t t = 0; t < 3; ++t) {
    const auto inputs = j["details"][t]["inputs"].get<std::vector<int>>();
    trials += std::to_string(t) + "," + std::to_string(inputs[0]) + " " +
              std::to_string(inputs[1]) + "," + j["details"][t]["target"].dump() + "," +
              j["details"][t]["error_count"].dump() + "\n";
  }
  EXPECT_EQ(with({"--details", "-f", "csv"}).out, trials);
  const std::string summary = with({"-f", "csv"}).out;
  EXPECT_EQ(summary.rfind("n,eps,mean_error,", 0), 0u) << summary;

  test_support::TempDir dir;
  const std::string file = (dir.path() / "trials.csv").string();
  const cli_test::CliResult split = with({"--details-file", file, "-f", "csv"});
  ASSERT_EQ(split.status, 0) << split.err;
  EXPECT_EQ(split.out, summary);
  EXPECT_EQ(test_support::read_file(file), trials);
  // One path for both outputs would make one table overwrite the other, so it is refused with
  // status 2.
  const cli_test::CliResult same = with({"--details-file", file, "-o", file});
  EXPECT_EQ(same.status, 2);
  EXPECT_NE(same.err.find("--details-file and -o/--output name the same file"), std::string::npos);
}

}  // namespace
}  // namespace rpcover::cli
