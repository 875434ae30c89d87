#include "cli/surrogate_command.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <filesystem>

#include "cli/input_reader.hpp"
#include "phase/plot_request.hpp"
#include "signals/named_generators.hpp"
#include "tests/cli/run_cli.hpp"
#include "tests/support/run_program.hpp"

namespace rpcover::cli {
namespace {

namespace fs = std::filesystem;

std::string henon_text(long long n) {
  std::string text;
  for (double v : generate_named_series("henon", n, {}, 1)) text += fmt::format("{}\n", v);
  return text;
}

// Every format reads back, column k + 1 being surrogate k to the last bit, and a folder gets
// surrogates.EXT inside it; the threads do not change the draws.
TEST(SurrogateCommand, WritesTheSurrogatesAsColumnsThatReadBack) {
  const std::string data = henon_text(300);
  const std::vector<double> series = parse_columns(data, "data").columns.front();
  SurrogateOptions options;
  options.method = SurrogateMethod::iaaft;
  options.seed = 5;
  const std::vector<Surrogate> expected = make_surrogates(series, options, 3);
  struct Case {
    std::string format;
    std::string file;
    char delimiter;
  };
  for (const Case& c : {Case{"csv", "surrogates.csv", ','}, Case{"tsv", "surrogates.tsv", '\t'},
                        Case{"text", "surrogates.txt", ' '}}) {
    SCOPED_TRACE(c.format);
    test_support::TempDir dir;
    cli_test::CliRun run;
    run.args = {"surrogate", "--method", "iaaft", "-n", "3",         "--seed", "5",
                "-f",        c.format,   "-o",    ".",  "--threads", "2",      "-q"};
    run.input = data;
    run.dir = dir.path().string();
    const cli_test::CliResult result = cli_test::run_cli(run);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    ReaderOptions reader;
    reader.delimiter = c.delimiter;
    reader.columns = {"1", "2", "3"};
    const InputColumns back = read_columns((dir.path() / c.file).string(), reader);
    const std::vector<std::string> names =
        c.format == "text" ? std::vector<std::string>{"1", "2", "3"}
                           : std::vector<std::string>{"surrogate_1", "surrogate_2", "surrogate_3"};
    EXPECT_EQ(back.names, names);
    ASSERT_EQ(back.columns.size(), 3U);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(back.columns[k], expected[k].values) << k;
  }
}

// The iaaft summary reports the iterations and the spectral error; a twin plot takes the
// embedding and threshold options, and a twin surrogate holds only the data's values.
TEST(SurrogateCommand, ReportsIaaftAndTakesTheTwinPlot) {
  const std::string data = henon_text(400);
  const cli_test::CliResult iaaft =
      cli_test::run_cli({"surrogate", "--method", "iaaft", "--iterations", "7"}, data);
  ASSERT_EQ(iaaft.status, 0);
  EXPECT_NE(iaaft.err.find("iterations, spectral error at most"), std::string::npos) << iaaft.err;

  SurrogateSettings settings;
  settings.method = "twin";
  settings.twin.embedding = {2, 1};
  settings.twin.eps = 0.2;
  const SurrogateOptions options = surrogate_options_of(settings);
  EXPECT_EQ(options.twin.embedding.dimension, 2);
  EXPECT_EQ(options.twin.threshold.mode, ThresholdMode::fixed);
  EXPECT_EQ(options.twin.threshold.value, 0.2);
  settings.twin.eps.reset();
  EXPECT_EQ(surrogate_options_of(settings).twin.threshold.mode, ThresholdMode::rate);
  // Every eps mode of the rqa command reaches the twins' plot as it was given.
  struct Mode {
    std::optional<double> PlotSettings::*field;
    ThresholdMode mode;
  };
  for (const Mode& m : {Mode{&PlotSettings::eps_std, ThresholdMode::std_factor},
                        Mode{&PlotSettings::rate, ThresholdMode::rate},
                        Mode{&PlotSettings::eps_max, ThresholdMode::max_fraction},
                        Mode{&PlotSettings::eps_mean, ThresholdMode::mean_fraction}}) {
    SurrogateSettings given = settings;
    given.twin.*m.field = 0.3;
    const Threshold threshold = surrogate_options_of(given).twin.threshold;
    EXPECT_EQ(threshold.mode, m.mode) << threshold_mode_name(m.mode);
    EXPECT_EQ(threshold.value, 0.3) << threshold_mode_name(m.mode);
  }

  std::vector<double> values = parse_columns(data, "data").columns.front();
  std::sort(values.begin(), values.end());
  for (const std::vector<std::string>& threshold :
       {std::vector<std::string>{"-e", "0.2"}, {"--eps-max", "0.1"}, {"--eps-mean", "0.2"}}) {
    SCOPED_TRACE(threshold.front());
    std::vector<std::string> args = {"surrogate", "--method", "twin", "-m",  "2",
                                     "-n",        "2",        "-f",   "text"};
    args.insert(args.end(), threshold.begin(), threshold.end());
    const cli_test::CliResult twin = cli_test::run_cli(args, data);
    ASSERT_EQ(twin.status, 0) << twin.err;
    for (const std::vector<double>& column :
         parse_columns(twin.out, "out", {' ', {"1", "2"}}).columns) {
      for (double v : column) EXPECT_TRUE(std::binary_search(values.begin(), values.end(), v));
    }
  }
  const cli_test::CliResult neighbours =
      cli_test::run_cli({"surrogate", "--method", "twin", "--neighbours", "3"}, data);
  EXPECT_EQ(neighbours.status, 2);
  EXPECT_NE(neighbours.err.find("--neighbours and --local-rate give no eps for the twins' plot"),
            std::string::npos)
      << neighbours.err;
}

}  // namespace
}  // namespace rpcover::cli
