/*
 * Runs the sweep subcommand and compares the rows it prints with a second source: the library
 * called in the test, or a single rqa or cover run at the row's value. A generated series goes in
 * as text, on standard input or as files in a temporary directory, and JSON comes back. The swept
 * value is read from the row itself and handed to the reference, so both sides work at the same
 * double and can be compared exactly. Other tests check the plot and CSV files and the refusal of
 * options that do not describe a usable sweep.
 */
#include "cli/sweep_command.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <png++/png.hpp>
#include <random>

#include "cli/generate_command.hpp"
#include "cover/cover_estimate.hpp"
#include "phase/phase_space.hpp"
#include "rqa/quantify.hpp"
#include "tests/cli/json_values.hpp"
#include "tests/cli/run_cli.hpp"
#include "tests/support/run_program.hpp"

namespace rpcover::cli {
namespace {

namespace fs = std::filesystem;

std::vector<double> logistic(long long n) {
  GenerateSettings generate;
  generate.name = "logistic";
  generate.length = n;
  return generate_series(generate);
}

using cli_test::number;

using cli_test::expect_same;

// The series travels as text while the library references use the vector in memory, so exact
// comparisons rest on series_text keeping the values intact. A failed run is recorded as a test
// failure and yields a null JSON without rows.
nlohmann::json sweep(const std::vector<std::string>& args, const std::vector<double>& series) {
  std::vector<std::string> full = {"sweep", "-f", "json"};
  full.insert(full.end(), args.begin(), args.end());
  const cli_test::CliResult run = cli_test::run_cli(full, series_text(series));
  EXPECT_EQ(run.status, 0) << run.err;
  return run.status == 0 ? nlohmann::json::parse(run.out) : nlohmann::json{};
}

TEST(SweepCommand, ThresholdSweepEqualsTheLibraryPerThreshold) {
  const std::vector<double> series = logistic(300);
  const nlohmann::json j = sweep({"--eps", "0.01:0.3:4", "--log", "-m", "2"}, series);
  ASSERT_EQ(j["sweep"].size(), 4u);
  // Dimension 2, delay 1: the command is given no delay, so this also holds its default at 1.
  const PhaseSpace space = embed(series, {2, 1});
  for (std::size_t k = 0; k < 4; ++k) {
    const double eps = j["sweep"][k]["eps"].get<double>();
    // The ends have to be the numbers typed, to the last bit; going through a logarithm and back
    // could miss them.
    if (k == 0) {
      EXPECT_EQ(eps, 0.01);
    }
    if (k == 3) {
      EXPECT_EQ(eps, 0.3);
    }
    // Norm, strict comparison and empty options stand for what the command does when none of them
    // is given.
    const RqaMeasures expected = rqa(space, {Norm::euclidean, Comparison::less, eps}, {});
    for (const auto& [name, value] : measure_fields(expected)) {
      SCOPED_TRACE(std::string(name));
      expect_same(number(j["sweep"][k][std::string(name)]), value);
    }
  }
  EXPECT_EQ(j["parameters"]["sweep"], "eps");
  EXPECT_EQ(j["parameters"]["dimension"], 2);
}

TEST(SweepCommand, InputAndDimensionSweeps) {
  const std::vector<double> series = logistic(240);
  // Integer ranges end in a step, not a count: 2:12:5 gives 2, 7 and 12. In an --eps range the
  // third number is how many values there are.
  const nlohmann::json inputs =
      sweep({"--measure", "cover", "-e", "0.05", "--inputs", "2:12:5", "-T", "30"}, series);
  ASSERT_EQ(inputs["sweep"].size(), 3u);
  const PhaseSpace space = embed(series);
  for (std::size_t k = 0; k < 3; ++k) {
    const nlohmann::json& row = inputs["sweep"][k];
    EXPECT_EQ(row["inputs"], 2 + 5 * k);
    // The seed stays at its default on both sides. Exact agreement of the means needs the command
    // to draw the same trials as this call.
    CoverOptions options;
    options.inputs = static_cast<int>(2 + 5 * k);
    options.trials = 30;
    const CoverResult expected =
        cover_error(space, {Norm::euclidean, Comparison::less, 0.05}, options);
    EXPECT_EQ(row["mean_error"].get<double>(), expected.mean_error);
    EXPECT_EQ(row["standard_error"].get<double>(), expected.standard_error);
  }

  const nlohmann::json dims = sweep({"--dimension", "1:3", "--delay", "2", "-e", "0.1"}, series);
  ASSERT_EQ(dims["sweep"].size(), 3u);
  // With delay 2, a delay embedding of 240 samples leaves 240, 238 and 236 vectors for dimensions
  // 1, 2 and 3, so n is compared in each row.
  for (int m = 1; m <= 3; ++m) {
    const nlohmann::json& row = dims["sweep"][static_cast<std::size_t>(m - 1)];
    EXPECT_EQ(row["dimension"], m);
    const RqaMeasures expected =
        rqa(embed(series, {m, 2}), {Norm::euclidean, Comparison::less, 0.1}, {});
    EXPECT_EQ(row["n"], expected.n);
    expect_same(number(row["DET"]), expected.DET);
  }
  EXPECT_FALSE(dims["parameters"].contains("dimension"));
  EXPECT_EQ(dims["parameters"]["delay"], 2);
}

// The figure is drawn by gnuplot also from an empty environment (no PATH, the POSIX locale).
TEST(SweepCommand, PlotWorksInAnEmptyEnvironment) {
  test_support::TempDir dir;
  cli_test::CliRun run;
  run.dir = dir.path().string();
  run.empty_environment = true;
  run.args = {"sweep", "--measure", "cover",  "--rate",    "0.02:0.2:4", "-k",        "5",
              "-T",    "20",        "--plot", "sweep.png", "-o",         "sweep.csv", "-q"};
  run.input = series_text(logistic(200));
  const cli_test::CliResult result = cli_test::run_cli(run);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  png::image<png::rgb_pixel> picture((dir.path() / "sweep.png").string());
  EXPECT_EQ(picture.get_width(), 1200u);
  EXPECT_TRUE(fs::exists(dir.path() / "sweep.csv"));
  // Just the figure and the table may remain; a leftover script or data file would raise the count
  // to 3.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 2);
}

// Returns the JSON of an rpcover run in `dir`, which must succeed.
nlohmann::json json_in(const fs::path& dir, std::vector<std::string> args,
                       const std::string& input = "") {
  args.insert(args.end(), {"-f", "json"});
  cli_test::CliRun run;
  run.args = std::move(args);
  run.dir = dir.string();
  run.input = input;
  const cli_test::CliResult result = cli_test::run_cli(run);
  EXPECT_EQ(result.status, 0) << result.err;
  return result.status == 0 ? nlohmann::json::parse(result.out) : nlohmann::json{};
}

// Returns the swept value of a row as it is given on the command line (exactly the double).
std::string value_text(const nlohmann::json& value) {
  // fmt's {} writes the shortest decimal that reads back as the same double, so the single run
  // works at the row's value bit for bit.
  return value.is_number_integer() ? std::to_string(value.get<long long>())
                                   : fmt::format("{}", value.get<double>());
}

// Every row of a cross or joint sweep is the result rpcover rqa --cross/--joint gives at that
// value, field for field: each threshold mode, a dimension and a delay sweep, lengths that
// differ for a cross plot, and its Theiler window 0 unless -w is given.
TEST(SweepCommand, CrossAndJointRowsAreTheRqaRunAtEachPoint) {
  std::mt19937 engine(17);
  std::normal_distribution<double> normal;
  // A joint plot combines two plots cell by cell, so z is as long as x; y, used for the cross
  // plots, is shorter.
  std::vector<double> x(150), y(120), z(150);
  for (std::vector<double>* series : {&x, &y, &z}) {
    double walk = 0;
    // Each value is 0.6 of the one before plus unit noise, which gives a spread near 1 / sqrt(1 -
    // 0.36) = 1.25, the scale of the thresholds below. walk restarts at 0 for each series while
    // the engine runs on, so the three differ.
    for (double& v : *series) v = walk = 0.6 * walk + normal(engine);
  }
  test_support::TempDir dir;
  // Each temporary stream closes at the end of its statement, so the files are complete before a
  // run reads them.
  std::ofstream(dir.path() / "x.txt") << series_text(x);
  std::ofstream(dir.path() / "y.txt") << series_text(y);
  std::ofstream(dir.path() / "z.txt") << series_text(z);
  // column is the row key holding the swept value, which can differ from the option: --rate fills
  // target_rate. fixed goes to the sweep and to the single runs alike.
  struct Case {
    std::string kind, partner, option, range, column;
    std::vector<std::string> fixed;
  };
  const std::vector<Case> cases = {
      {"--cross", "y.txt", "--eps", "0.4:1.6:3", "eps", {"-m", "2"}},
      {"--cross", "y.txt", "--rate", "0.02:0.1:3", "target_rate", {"-m", "2", "-w", "3", "--log"}},
      {"--cross", "y.txt", "--dimension", "1:3", "dimension", {"--eps-std", "0.5"}},
      {"--joint", "z.txt", "--rate", "0.03:0.09:3", "target_rate", {"-m", "2"}},
      {"--joint", "z.txt", "--delay", "1:3", "delay", {"-m", "2", "--eps-std", "0.4"}},
      {"--joint", "z.txt", "--eps", "0.6:1.2:2", "eps", {"-n", "maximum", "--vmin", "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + " " + c.option + " " + c.range);
    std::vector<std::string> args = {"sweep", "x.txt", c.kind, c.partner, c.option, c.range};
    args.insert(args.end(), c.fixed.begin(), c.fixed.end());
    const nlohmann::json swept = json_in(dir.path(), args);
    ASSERT_TRUE(swept.contains("sweep"));
    EXPECT_EQ(swept["parameters"][c.kind.substr(2)], c.partner);
    const bool window_given = std::find(c.fixed.begin(), c.fixed.end(), "-w") != c.fixed.end();
    if (c.kind == "--cross" && !window_given) {
      EXPECT_EQ(swept["parameters"]["theiler"], 0);
    }
    for (const nlohmann::json& row : swept["sweep"]) {
      const std::string value = value_text(row[c.column]);
      SCOPED_TRACE(value);
      std::vector<std::string> one = {"rqa", "x.txt", c.kind, c.partner};
      one.insert(one.end(), c.fixed.begin(), c.fixed.end());
      // --log only spaces the range, so a run at one value has no use for it.
      std::erase(one, "--log");
      one.insert(one.end(), {c.option == "--dimension" ? "-m" : c.option, value});
      const nlohmann::json single = json_in(dir.path(), one);
      ASSERT_TRUE(single.contains("RR"));
      for (const auto& [key, expected] : single.items()) {
        if (key == "parameters") continue;
        EXPECT_EQ(row[key], expected) << key;
      }
      // The swept value (unless it is a field already) instead of the parameters.
      EXPECT_EQ(row.size(), single.size() - (single.contains(c.column) ? 1 : 0));
      EXPECT_EQ(single["parameters"]["theiler"], swept["parameters"]["theiler"]);
    }
  }
}

// The sweep's test of each point is the test rpcover rqa (or cover) --surrogates gives at that
// value with the same seed: one set of surrogates serves every point, a fixed eps stays fixed,
// a rate is resolved again on each surrogate. Each test's value is the row's measure.
TEST(SweepCommand, TheTestOfEveryPointIsTheSingleRunsTest) {
  const std::string input = series_text(logistic(220));
  test_support::TempDir dir;
  struct Case {
    std::string subcommand, option, range, column;
    std::vector<std::string> fixed;
  };
  const std::vector<Case> cases = {
      {"rqa", "--eps", "0.1:0.3:3", "eps", {"-m", "2", "--surrogates", "5"}},
      {"rqa",
       "--rate",
       "0.03:0.09:2",
       "target_rate",
       {"-m", "2", "--surrogates", "4", "--surrogate-method", "aaft"}},
      {"rqa", "--delay", "1:2", "delay", {"-m", "2", "-e", "0.2", "--surrogates", "3"}},
      {"rqa", "--dimension", "1:2", "dimension", {"--neighbours", "6", "--surrogates", "3"}},
      {"cover",
       "--inputs",
       "2:6:4",
       "inputs",
       {"-e", "0.1", "-T", "12", "--surrogates", "3", "--surrogate-method", "shuffle"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option + " " + c.range);
    std::vector<std::string> args = {"sweep", "--measure", c.subcommand, c.option, c.range};
    args.insert(args.end(), c.fixed.begin(), c.fixed.end());
    const nlohmann::json swept = json_in(dir.path(), args, input);
    ASSERT_TRUE(swept.contains("significance"));
    const nlohmann::json& tests = swept["significance"];
    const std::size_t points = swept["sweep"].size();
    ASSERT_EQ(tests.size() % points, 0u);
    // The tests form one flat list, point after point: with 3 points of 17 tests, point 1 owns
    // entries 17 to 33.
    const std::size_t per_point = tests.size() / points;
    EXPECT_EQ(per_point, c.subcommand == "rqa" ? 17u : 1u);
    for (std::size_t k = 0; k < points; ++k) {
      const nlohmann::json& row = swept["sweep"][k];
      const std::string value = value_text(row[c.column]);
      SCOPED_TRACE(value);
      std::vector<std::string> one = {c.subcommand};
      one.insert(one.end(), c.fixed.begin(), c.fixed.end());
      one.insert(one.end(), {c.option == "--inputs" ? "-k" : c.option, value});
      const nlohmann::json single = json_in(dir.path(), one, input);
      ASSERT_EQ(single["significance"].size(), per_point);
      EXPECT_EQ(single["parameters"]["threshold_policy"], swept["parameters"]["threshold_policy"]);
      for (std::size_t i = 0; i < per_point; ++i) {
        // A copy, because the swept column has to be removed before the test can equal the single
        // run's, which lacks it.
        nlohmann::json test = tests[k * per_point + i];
        EXPECT_EQ(test[c.column], row[c.column]);
        test.erase(c.column);
        EXPECT_EQ(test, single["significance"][i]);
        const std::string measure = test["measure"];
        expect_same(number(test["value"]), number(row[measure]));
      }
    }
  }
}

TEST(SweepCommand, NeedsExactlyOneRange) {
  // The first case has no range and the second has two. The rest hold one range and are refused
  // for other reasons: inputs while the measure is the default rqa, --log on an integer range, eps
  // starting at 0, a rate above 1, no threshold, dimension 0, and a plot column that does not
  // exist.
  const std::vector<std::vector<std::string>> cases = {
      {"sweep", "-e", "0.1"},
      {"sweep", "-e", "0.1:0.2:3", "-m", "1:3"},
      {"sweep", "-e", "0.1", "--inputs", "1:3"},
      {"sweep", "-e", "0.1", "-m", "1:3", "--log"},
      {"sweep", "-e", "0:1:3"},
      {"sweep", "--rate", "0.1:2:3"},
      {"sweep", "-m", "1:3"},
      {"sweep", "-e", "0.1", "-m", "0:2"},
      {"sweep", "-e", "0.1:1:3", "--plot", "x.png", "--plot-y", "NOPE"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(args, " ")));
    const cli_test::CliResult run = cli_test::run_cli(args, "1\n2\n3\n4\n");
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  // The last case asks for a plot; its bad column has to be noticed before a figure is written.
  EXPECT_FALSE(fs::exists("x.png"));
}

}  // namespace
}  // namespace rpcover::cli
