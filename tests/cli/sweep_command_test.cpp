#include "cli/sweep_command.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <png++/png.hpp>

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
  const PhaseSpace space = embed(series, {2, 1});
  for (std::size_t k = 0; k < 4; ++k) {
    const double eps = j["sweep"][k]["eps"].get<double>();
    if (k == 0) {
      EXPECT_EQ(eps, 0.01);
    }
    if (k == 3) {
      EXPECT_EQ(eps, 0.3);
    }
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
  const nlohmann::json inputs =
      sweep({"--measure", "cover", "-e", "0.05", "--inputs", "2:12:5", "-T", "30"}, series);
  ASSERT_EQ(inputs["sweep"].size(), 3u);
  const PhaseSpace space = embed(series);
  for (std::size_t k = 0; k < 3; ++k) {
    const nlohmann::json& row = inputs["sweep"][k];
    EXPECT_EQ(row["inputs"], 2 + 5 * k);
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
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 2);
}

TEST(SweepCommand, NeedsExactlyOneRange) {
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
  EXPECT_FALSE(fs::exists("x.png"));
}

}  // namespace
}  // namespace rpcover::cli
