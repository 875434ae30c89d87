/*
 * Checks --neighbours and --local-rate across the commands by running the program and comparing
 * its JSON with direct library calls. The series travels two ways: as doubles into embed and
 * neighbour_plot, and as text through text_of into standard input. The text must therefore keep
 * each value exactly, or the exact comparisons would fail. Bad requests are judged by exit status
 * and a fragment of the error line.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cover/cover_estimate.hpp"
#include "phase/neighbour_plot.hpp"
#include "phase/plot_image.hpp"
#include "rqa/neighbour_rqa.hpp"
#include "tests/cli/json_values.hpp"
#include "tests/cli/run_cli.hpp"
#include "tests/support/temp_dir.hpp"

namespace rpcover {
namespace {

// A quantized series: many ties between neighbours.
std::vector<double> series() {
  std::vector<double> x(160);
  for (std::size_t t = 0; t < x.size(); ++t) {
    // The sum lies between -5 and 5, so rounding leaves at most 11 different values among 160
    // samples. Equal distances are then common, and a different choice among tied neighbours can
    // show in the results.
    x[t] = std::round(4 * std::sin(0.37 * static_cast<double>(t)) +
                      std::cos(1.3 * static_cast<double>(t)));
  }
  return x;
}

std::string text_of(const std::vector<double>& x) {
  std::string text;
  for (double v : x) text += fmt::format("{}\n", v);
  return text;
}

// The measures of rqa and the cover error of cover, under --neighbours and --local-rate, are the
// library's on the same plot, bit for bit, with K in every row and in the parameters.
TEST(NeighbourOptions, CommandsGiveTheLibrarysPlot) {
  const std::vector<double> x = series();
  const PhaseSpace space = embed(x, {2, 3});
  // One plot serves both thresholds. Dimension 2 and delay 3 turn 160 samples into 157 vectors;
  // the window of 2 takes away a point itself and its neighbour in time on either side, which
  // leaves 154, and the rate 0.05 of these must come out as 8 neighbours.
  const NeighbourPlot plot = neighbour_plot(space, 8, Norm::maximum, 2, 1);
  for (const std::vector<std::string>& threshold :
       {std::vector<std::string>{"--neighbours", "8"}, {"--local-rate", "0.05"}}) {
    SCOPED_TRACE(threshold[0]);
    std::vector<std::string> args = {"rqa",     "-m", "2", "-t", "3",   "-n",
                                     "maximum", "-w", "2", "-f", "json"};
    args.insert(args.end(), threshold.begin(), threshold.end());
    const cli_test::CliResult run = cli_test::run_cli(args, text_of(x));
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json j = nlohmann::json::parse(run.out);
    const RqaMeasures want = neighbour_rqa(plot);
    for (const auto& [name, value] : measure_fields(want)) {
      SCOPED_TRACE(std::string(name));
      const double got = cli_test::number(j[std::string(name)]);
      // NaN is unequal to itself, so an undefined measure needs its own test.
      EXPECT_TRUE(std::isnan(value) ? std::isnan(got) : got == value);
    }
    EXPECT_EQ(j["neighbours"], 8);  // 0.05 * 154 = 7.7
    EXPECT_FALSE(j.contains("eps"));
    // substr(2) drops the leading dashes; the JSON writes local_rate with an underscore where the
    // option has a hyphen.
    EXPECT_EQ(j["parameters"]["threshold"],
              threshold[0].substr(2) == "neighbours" ? "neighbours" : "local_rate");
    // The same arguments are used again for cover: only the command name is replaced, and -k and
    // -T match inputs and trials below. The other cover options keep their defaults, which the
    // command has to share for the errors to be equal.
    args[0] = "cover";
    args.insert(args.end(), {"-k", "6", "-T", "30"});
    const cli_test::CliResult cover = cli_test::run_cli(args, text_of(x));
    ASSERT_EQ(cover.status, 0) << cover.err;
    CoverOptions options;
    options.inputs = 6;
    options.trials = 30;
    EXPECT_EQ(cli_test::number(nlohmann::json::parse(cover.out)["mean_error"]),
              cover_error(plot, options).mean_error);
  }
}

// The sweep takes a fixed amount of neighbours for every point of a dimension range (K of the
// local rate on each point's own vectors), and the picture is drawn.
TEST(NeighbourOptions, SweepAndPicture) {
  const std::vector<double> x = series();
  const cli_test::CliResult sweep = cli_test::run_cli(
      {"sweep", "-m", "1:3", "--local-rate", "0.1", "-w", "3", "-f", "json"}, text_of(x));
  ASSERT_EQ(sweep.status, 0) << sweep.err;
  const nlohmann::json rows = nlohmann::json::parse(sweep.out)["sweep"];
  // Has to hold before rows is indexed, since operator[] on a const JSON array does not check its
  // range.
  ASSERT_EQ(rows.size(), 3u);
  for (std::size_t m = 1; m <= 3; ++m) {
    const PhaseSpace space = embed(x, {static_cast<int>(m), 1});
    // The number of vectors falls with the dimension, 160, 159 and 158 at delay 1, so K is worked
    // out anew for each row.
    const std::size_t k = neighbours_of_rate(0.1, space.size, 3);
    EXPECT_EQ(rows[m - 1]["neighbours"], k);
    // The command line names neither norm nor delay, so the Euclidean norm and delay 1 used here
    // must be the command's defaults.
    EXPECT_EQ(cli_test::number(rows[m - 1]["DET"]),
              neighbour_rqa(neighbour_plot(space, k, Norm::euclidean, 3, 1)).DET);
  }
  const test_support::TempDir dir;
  const std::string png = (dir.path() / "fan.png").string();
  const cli_test::CliResult picture =
      cli_test::run_cli({"plot", "--neighbours", "4", "-q", "-o", png}, text_of(x));
  ASSERT_EQ(picture.status, 0) << picture.err;
  EXPECT_GT(std::filesystem::file_size(png), 0u);
}

// Bad amounts and options that do not go with them: one line, exit 2 for a usage error, 1 where
// the data decide (K against the vectors and the window).
TEST(NeighbourOptions, BadRequests) {
  struct Bad {
    std::vector<std::string> args;
    int status;
    // A fragment that must occur in the error line; the rest of the wording is left open.
    const char* says;
  };
  // The last three rows are valid requests that fail on the six samples given below. With -w 2 an
  // inner point loses itself and two neighbours in time, so 3 of 6 vectors remain and K = 5 is too
  // many. A rate of 0.01 of at most 6 vectors is at most 0.06, which rounds to 0.
  const Bad cases[] = {
      {{"rqa", "--neighbours", "0"}, 2, "not a whole number of neighbours"},
      {{"rqa", "--neighbours", "1.5"}, 2, "not a whole number of neighbours"},
      {{"rqa", "--local-rate", "0"}, 2, "not a local rate in (0, 1)"},
      {{"cover", "--local-rate", "1"}, 2, "not a local rate in (0, 1)"},
      {{"plot", "--local-rate", "-0.5", "-o", "x.png"}, 2, "not a local rate"},
      {{"rqa", "--neighbours", "2", "-e", "1"}, 2, "excludes"},
      {{"rqa", "--neighbours", "2", "--window", "3"}, 2, "not with --window"},
      {{"rqa", "--neighbours", "2", "--cross", "b.txt"}, 2, "not with --cross or --joint"},
      {{"plot", "--neighbours", "2", "--joint", "b.txt", "-o", "x.png"}, 2, "not with --cross"},
      {{"sweep", "-e", "0.1:0.5:3", "--neighbours", "2"}, 2, "give exactly one of"},
      {{"network", "--neighbours", "2"}, 2, "are not for a network"},
      {{"surrogate", "--method", "twin", "--neighbours", "2"}, 2, "give no eps for the twins"},
      {{"rqa", "--neighbours", "2", "--surrogates", "3", "--surrogate-method", "twin"},
       2,
       "give no eps for the twin"},
      {{"rqa", "--neighbours", "6"}, 1, "below the 6 vectors"},
      {{"cover", "--neighbours", "5", "-w", "2", "-k", "2"}, 1, "exceed the 3 vectors"},
      {{"rqa", "--local-rate", "0.01"}, 1, "rounds to no neighbour"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(c.args, " ")));
    const cli_test::CliResult run = cli_test::run_cli(c.args, "1\n2\n3\n4\n5\n6\n");
    EXPECT_EQ(run.status, c.status) << run.err;
    // A refused request must leave standard output empty, so that a reader of the output never
    // takes part of a result for a whole one.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace rpcover
