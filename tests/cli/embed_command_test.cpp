/*
 * Feeds Lorenz series to the embed command as text and checks what comes back in each output form.
 * The helpers build on each other: embed runs the command on a series, and embed_json adds the
 * JSON format and parses the result. The first test recomputes mutual information,
 * autocorrelation, false neighbours and Cao's curves with the library, in that order because the
 * dimension step needs the delay that the information gives. The other tests cover single tables
 * as csv, tsv and text, and the picture written next to a table.
 */
#include "cli/embed_command.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <png++/png.hpp>
#include <sstream>

#include "cli/generate_command.hpp"
#include "embedding/embedding.hpp"
#include "signals/named_generators.hpp"
#include "tests/cli/json_values.hpp"
#include "tests/cli/run_cli.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run_program.hpp"

namespace rpcover::cli {
namespace {

namespace fs = std::filesystem;

std::vector<double> lorenz(long long n) { return generate_named_series("lorenz", n, {}, 1); }

cli_test::CliResult embed(const std::vector<std::string>& args, const std::vector<double>& x) {
  std::vector<std::string> full = {"embed"};
  full.insert(full.end(), args.begin(), args.end());
  return cli_test::run_cli(full, series_text(x));
}

// Puts the JSON format ahead of the caller's arguments. A failed run is recorded with EXPECT, as
// ASSERT cannot be used in a function that returns a value, and yields a null document instead of
// a parse error.
nlohmann::json embed_json(const std::vector<std::string>& args, const std::vector<double>& x) {
  std::vector<std::string> full = {"-f", "json"};
  full.insert(full.end(), args.begin(), args.end());
  const cli_test::CliResult run = embed(full, x);
  EXPECT_EQ(run.status, 0) << run.err;
  return run.status == 0 ? nlohmann::json::parse(run.out) : nlohmann::json{};
}

// An absent suggestion becomes JSON null, not a missing key or a sentinel number, so it can be
// compared directly with the command's field.
nlohmann::json suggestion(const std::optional<int>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

using cli_test::number;

using cli_test::expect_same;

// The JSON holds the library's curves and suggestions, the dimension step at the delay of the
// information's minimum unless -t gives one, and the norm asked for.
TEST(EmbedCommand, JsonEqualsTheLibrary) {
  const std::vector<double> x = lorenz(1500);
  // An empty delay means that the command must take it from the first minimum of the mutual
  // information. The norms are separate because the two methods have different defaults, euclidean
  // and maximum; -n replaces both, as the second case shows with manhattan.
  struct Case {
    std::vector<std::string> args;
    std::optional<int> delay;
    Norm fnn_norm;
    Norm cao_norm;
  };
  const std::vector<Case> cases = {
      {{"--max-delay", "40", "--max-dimension", "5"}, std::nullopt, Norm::euclidean, Norm::maximum},
      {{"--max-delay",
        "30",
        "--bins",
        "8",
        "--max-dimension",
        "4",
        "-t",
        "3",
        "-w",
        "4",
        "-n",
        "manhattan",
        "--rtol",
        "5",
        "--atol",
        "1.5",
        "--fnn-threshold",
        "0.2",
        "--cao-tolerance",
        "0.1"},
       3,
       Norm::manhattan,
       Norm::manhattan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(c.args, " ")));
    const nlohmann::json j = embed_json(c.args, x);
    const nlohmann::json& p = j["parameters"];
    // The options are read back from the parameters the command reports, so its defaults need not
    // be repeated here and the library runs with the same values. The delay and the norms are
    // worked out independently and checked against the report.
    MutualInformationOptions information;
    information.max_delay = p["max_delay"].get<int>();
    information.bins = p["bins"].get<int>();
    const MutualInformation mi = mutual_information(x, information);
    const Autocorrelation acf = autocorrelation(x, information.max_delay);
    // The order is the -t value, then the first minimum, then -1. With neither of the first two,
    // -1 matches no usable delay, so the ASSERT ends the test before the library is called with
    // it.
    const int delay = c.delay.value_or(mi.first_minimum.value_or(-1));
    ASSERT_EQ(p["delay"].get<int>(), delay);
    FalseNeighbourOptions fnn;
    fnn.delay = delay;
    fnn.max_dimension = p["max_dimension"].get<int>();
    fnn.theiler = p["theiler"].get<std::size_t>();
    fnn.r_tol = p["rtol"].get<double>();
    fnn.a_tol = p["atol"].get<double>();
    fnn.threshold = p["fnn_threshold"].get<double>();
    fnn.norm = c.fnn_norm;
    CaoOptions cao;
    cao.delay = delay;
    // Cao's method gets the same largest dimension and Theiler window as the false neighbours,
    // because the command joins both results in one row per dimension and the loop below reads
    // both with the same index.
    cao.max_dimension = fnn.max_dimension;
    cao.theiler = fnn.theiler;
    cao.tolerance = p["cao_tolerance"].get<double>();
    cao.norm = c.cao_norm;
    EXPECT_EQ(p["fnn_norm"], std::string(norm_name(c.fnn_norm)));
    EXPECT_EQ(p["cao_norm"], std::string(norm_name(c.cao_norm)));
    const FalseNeighbours f = false_nearest_neighbours(x, fnn);
    const CaoCurves e = cao_dimension(x, cao);
    EXPECT_EQ(j["n"], x.size());
    EXPECT_EQ(j["delay_mutual_information"], suggestion(mi.first_minimum));
    EXPECT_EQ(j["delay_autocorrelation_zero"], suggestion(acf.first_zero));
    EXPECT_EQ(j["delay_autocorrelation_1_e"], suggestion(acf.below_inverse_e));
    EXPECT_EQ(j["dimension_fnn"], suggestion(f.suggested));
    EXPECT_EQ(j["dimension_cao"], suggestion(e.suggested));
    ASSERT_EQ(j["delay"].size(), mi.information.size());
    // Both curves were computed up to the same largest delay and start at tau 0, so one index
    // serves for both.
    for (std::size_t tau = 0; tau < mi.information.size(); ++tau) {
      EXPECT_EQ(j["delay"][tau]["tau"], tau);
      EXPECT_EQ(j["delay"][tau]["mutual_information"].get<double>(), mi.information[tau]);
      EXPECT_EQ(j["delay"][tau]["autocorrelation"].get<double>(), acf.correlation[tau]);
    }
    ASSERT_EQ(j["dimension"].size(), f.rows.size());
    for (std::size_t k = 0; k < f.rows.size(); ++k) {
      const nlohmann::json& row = j["dimension"][k];
      EXPECT_EQ(row["m"], f.rows[k].dimension);
      EXPECT_EQ(row["fnn_distance"].get<double>(), f.rows[k].distance_share);
      EXPECT_EQ(row["fnn_size"].get<double>(), f.rows[k].size_share);
      EXPECT_EQ(row["fnn"].get<double>(), f.rows[k].share);
      expect_same(number(row["E1"]), e.rows[k].e1);
      expect_same(number(row["E2"]), e.rows[k].e2);
    }
  }
}

// --table keeps one table, which csv and tsv need; the delay table alone needs no delay, so a
// curve without a minimum is no error there, and a missing suggestion reads "none" as text.
TEST(EmbedCommand, OneTablePerFile) {
  const std::vector<double> x = lorenz(400);
  struct Case {
    std::vector<std::string> args;
    std::string header;
    std::size_t rows;
  };
  // Row counts follow from the limits: --max-delay 1 gives tau 0 and 1, hence two rows, and
  // --max-dimension 3 gives three. The tables that need the dimension step pass -t 5, since a
  // curve of two points offers no minimum to take the delay from.
  const std::vector<Case> cases = {
      {{"--table", "delay", "-f", "csv", "--max-delay", "1"},
       "tau,mutual_information,autocorrelation",
       2},
      {{"--table", "dimension", "-f", "tsv", "--max-dimension", "3", "-t", "5"},
       "m\tfnn_distance\tfnn_size\tfnn\tE1\tE2",
       3},
      {{"--table", "suggestions", "-f", "csv", "--max-delay", "1", "-t", "5", "--max-dimension",
        "3"},
       "n,delay_mutual_information,delay_autocorrelation_zero,delay_autocorrelation_1_e,"
       "dimension_fnn,dimension_cao",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(c.args, " ")));
    const cli_test::CliResult run = embed(c.args, x);
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, c.header);
    // The header has already been read, so only data rows are counted. The check inside the loop
    // also rejects blank lines, including one at the end of the output.
    std::size_t rows = 0;
    while (std::getline(lines, line)) {
      EXPECT_FALSE(line.empty());
      ++rows;
    }
    EXPECT_EQ(rows, c.rows);
  }
  // Without -f the result is aligned text, where the missing minimum reads "none"; the same
  // arguments in JSON must give null.
  const cli_test::CliResult text =
      embed({"--table", "suggestions", "--max-delay", "1", "-t", "5", "--max-dimension", "3"}, x);
  EXPECT_NE(text.out.find("delay_mutual_information    none\n"), std::string::npos) << text.out;
  const nlohmann::json j = embed_json(
      {"--table", "suggestions", "--max-delay", "1", "-t", "5", "--max-dimension", "3"}, x);
  EXPECT_TRUE(j["delay_mutual_information"].is_null());
}

// The plot goes to its own file while the csv table still goes to standard output, which must
// begin directly with the header. Opening the PNG also proves that it was written and can be
// decoded; its size is fixed at 1600 by 600 pixels.
TEST(EmbedCommand, DrawsBothCurvesBesideTheResult) {
  test_support::TempDir dir;
  const fs::path png = dir.path() / "embed.png";
  const cli_test::CliResult run = embed({"--max-delay", "30", "--max-dimension", "4", "--table",
                                         "delay", "-f", "csv", "--plot", png.string()},
                                        lorenz(600));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, 4), "tau,");
  png::image<png::rgb_pixel> picture(png.string());
  EXPECT_EQ(picture.get_width(), 1600u);
  EXPECT_EQ(picture.get_height(), 600u);
}

}  // namespace
}  // namespace rpcover::cli
