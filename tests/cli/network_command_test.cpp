/*
 * Runs the network command on a generated series and compares its printed and written results with
 * direct library calls on the same data. The series reaches the library as numbers and the command
 * as text, and the parsed JSON then goes through expect_global or a loop over the nodes.
 * Comparison is exact, so each library call has to repeat the settings of its command line,
 * including those the command line leaves to defaults. One test covers the whole plot with its
 * per-node file, the other the windowed rows.
 */
#include "cli/network_command.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/generate_command.hpp"
#include "network/recurrence_network.hpp"
#include "phase/phase_space.hpp"
#include "tests/cli/run_cli.hpp"
#include "tests/support/files.hpp"
#include "tests/support/temp_dir.hpp"

namespace rpcover::cli {
namespace {

std::vector<double> henon_series(std::size_t length) {
  GenerateSettings generate;
  generate.name = "henon";
  generate.length = static_cast<long long>(length);
  return generate_series(generate);
}

// Returns a double of a JSON result, NaN for null.
double number(const nlohmann::json& j) { return j.is_null() ? std::nan("") : j.get<double>(); }

// Expects the JSON object to hold the library's global measures, bit for bit.
void expect_global(const nlohmann::json& j, const NetworkGlobal& g) {
  EXPECT_EQ(j["n"], g.nodes);
  EXPECT_EQ(j["edges"], g.edges);
  EXPECT_EQ(j["diameter"], g.diameter);
  EXPECT_EQ(j["connected_pairs"], g.connected_pairs);
  EXPECT_EQ(j["components"], g.components);
  EXPECT_EQ(j["largest_component"], g.largest_component);
  // Each name is both the JSON key looked up and the text shown when that measure fails.
  const std::pair<const char*, double> reals[] = {{"edge_density", g.edge_density},
                                                  {"transitivity", g.transitivity},
                                                  {"clustering", g.clustering},
                                                  {"average_path_length", g.average_path_length},
                                                  {"assortativity", g.assortativity}};
  for (const auto& [name, value] : reals) {
    // NaN compares unequal even to itself, and JSON has no NaN, so an undefined measure has to
    // appear as null instead of going through EXPECT_EQ.
    if (std::isnan(value)) {
      EXPECT_TRUE(j[name].is_null()) << name;
    } else {
      EXPECT_EQ(number(j[name]), value) << name;
    }
  }
}

// The whole plot: the global measures in JSON and the per-node table (JSON and CSV) are the
// library's, with betweenness only when asked.
TEST(NetworkCommand, WholePlotAndNodesAreTheLibrarysInEveryFormat) {
  const std::vector<double> series = henon_series(300);
  // The exact comparisons below rest on this text reading back to the very same doubles.
  const std::string text = series_text(series);
  test_support::TempDir dir;
  NetworkOptions options;
  options.theiler = 3;
  options.betweenness = true;
  // Dimension 2 with delay 1 turns the 300 values into 299 vectors. The command line passes no
  // delay, so the match also depends on its default being 1.
  const NetworkMeasures library =
      network(embed(series, {2, 1}), {Norm::maximum, Comparison::less_equal, 0.2}, options);

  cli_test::CliRun json;
  // The relative names nodes.json and nodes.csv resolve here, and the files are removed with the
  // directory.
  json.dir = dir.path().string();
  json.input = text;
  json.args = {"network", "-m", "2",  "-n",   "maximum", "--le",       "-e",           "0.2",
               "-w",      "3",  "-f", "json", "--nodes", "nodes.json", "--betweenness"};
  const cli_test::CliResult run = cli_test::run_cli(json);
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json j = nlohmann::json::parse(run.out);
  expect_global(j, library.global);
  EXPECT_EQ(j["parameters"]["theiler"], 3);
  EXPECT_EQ(j["parameters"]["betweenness"], true);
  const nlohmann::json nodes =
      nlohmann::json::parse(test_support::read_file(dir.path() / "nodes.json"))["nodes"];
  // Stops the test on a wrong count, because the loop uses the same index for the library's
  // vectors.
  ASSERT_EQ(nodes.size(), library.nodes.degree.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(nodes[i]["node"], i);
    EXPECT_EQ(nodes[i]["degree"], library.nodes.degree[i]);
    // Here null becomes NaN, which equals nothing, so this series has to give every node a defined
    // value in each column.
    EXPECT_EQ(number(nodes[i]["local_rate"]), library.nodes.recurrence_rate[i]);
    EXPECT_EQ(number(nodes[i]["clustering"]), library.nodes.clustering[i]);
    EXPECT_EQ(number(nodes[i]["closeness"]), library.nodes.closeness[i]);
    EXPECT_EQ(number(nodes[i]["betweenness"]), library.nodes.betweenness[i]);
  }

  // CSV: a header and one row per node, written exactly; no betweenness unless asked.
  cli_test::CliRun csv = json;
  // The copy keeps the directory and the input. Only the format, the file name and the missing
  // --betweenness differ, so the library result above still serves.
  csv.args = {"network", "-m", "2", "-n", "maximum", "--le",    "-e",
              "0.2",     "-w", "3", "-f", "csv",     "--nodes", "nodes.csv"};
  const cli_test::CliResult csv_run = cli_test::run_cli(csv);
  ASSERT_EQ(csv_run.status, 0) << csv_run.err;
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(csv_run.out.rfind("n,eps,edges,edge_density,transitivity,clustering,", 0), 0u);
  std::istringstream lines(test_support::read_file(dir.path() / "nodes.csv"));
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "node,degree,local_rate,clustering,closeness");
  std::size_t rows = 0;
  while (std::getline(lines, line)) {
    // Braces without a precision print the shortest digits that read back to the same double, so
    // equal text means equal values.
    EXPECT_EQ(line, fmt::format("{},{},{},{},{}", rows, library.nodes.degree[rows],
                                library.nodes.recurrence_rate[rows], library.nodes.clustering[rows],
                                library.nodes.closeness[rows]));
    ++rows;
  }
  // Catches a file that ends early, which the loop alone would accept.
  EXPECT_EQ(rows, library.nodes.degree.size());
}

// Every window's row is the network of that window's vectors alone, with the threshold of the
// whole series; the step defaults to the window.
TEST(NetworkCommand, EveryWindowIsTheNetworkOfItsOwnVectors) {
  const std::vector<double> series = henon_series(500);
  const PhaseSpace space = embed(series, {2, 1});
  // The arguments below name neither a norm nor a comparison, so these two must equal the
  // command's defaults.
  const RecurrenceRule rule{Norm::euclidean, Comparison::less, 0.25};
  struct Case {
    std::vector<std::string> window;
    std::vector<std::size_t> starts;
  };
  // The 500 values give 499 vectors, and only windows that fit whole are expected. With window 200
  // and step 120 the start 240 ends at 440, while 360 would need 560. Window 499 fits exactly
  // once.
  const Case cases[] = {{{"--window", "200", "--step", "120"}, {0, 120, 240}},
                        {{"--window", "150"}, {0, 150, 300}},
                        {{"--window", "499"}, {0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(c.window, " ")));
    std::vector<std::string> args = {"network", "-m", "2", "-e", "0.25", "-f", "json"};
    args.insert(args.end(), c.window.begin(), c.window.end());
    const cli_test::CliResult run = cli_test::run_cli(args, series_text(series));
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json j = nlohmann::json::parse(run.out);
    ASSERT_EQ(j["windows"].size(), c.starts.size());
    // Element 1 is the value after --window in every case.
    const std::size_t window = std::stoul(c.window[1]);
    for (std::size_t k = 0; k < c.starts.size(); ++k) {
      const nlohmann::json& row = j["windows"][k];
      EXPECT_EQ(row["start"], c.starts[k]);
      EXPECT_EQ(row["eps"], 0.25);
      // The window cuts the embedded vectors, not the series: 200 values embedded afresh would
      // give only 199 vectors.
      expect_global(row, network(vector_range(space, c.starts[k], window), rule).global);
    }
    EXPECT_EQ(j["parameters"]["window"], window);
  }
}

}  // namespace
}  // namespace rpcover::cli
