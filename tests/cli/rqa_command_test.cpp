#include "cli/rqa_command.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <span>
#include <sstream>
#include <utility>

#include "cli/generate_command.hpp"
#include "cli/input_reader.hpp"
#include "phase/gapped_request.hpp"
#include "phase/phase_space.hpp"
#include "phase/plot_request.hpp"
#include "phase/threshold.hpp"
#include "rqa/excluded_rqa.hpp"
#include "rqa/quantify.hpp"
#include "rqa/windowed.hpp"
#include "surrogates/plot_measures.hpp"
#include "tests/cli/json_values.hpp"
#include "tests/cli/run_cli.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run_program.hpp"

namespace rpcover::cli {
namespace {

const std::string kWorkedExample =
    "0\n0.1\n0.2\n1\n2\n2.1\n2.15\n1.05\n0\n0.05\n0.1\n1.1\n2\n2.05\n";

std::vector<double> worked_series() { return parse_columns(kWorkedExample, "x").columns.front(); }

using cli_test::number;

// Expects every measure of the JSON object to be the library's, bit for bit (NaN as null).
void expect_measures(const nlohmann::json& j, const RqaMeasures& expected) {
  for (const auto& [name, value] : measure_fields(expected)) {
    SCOPED_TRACE(std::string(name));
    ASSERT_TRUE(j.contains(std::string(name)));
    const double got = number(j[std::string(name)]);
    if (std::isnan(value)) {
      EXPECT_TRUE(std::isnan(got));
    } else {
      EXPECT_EQ(got, value);
    }
  }
  EXPECT_EQ(j["n"], expected.n);
}

// Returns the header and the rows of a delimited table.
std::vector<std::map<std::string, std::string>> read_table(const std::string& text, char sep) {
  std::istringstream in(text);
  std::string line;
  std::vector<std::string> header;
  std::vector<std::map<std::string, std::string>> rows;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream fields(line);
    std::string cell;
    while (std::getline(fields, cell, sep)) cells.push_back(cell);
    if (header.empty()) {
      header = cells;
      continue;
    }
    std::map<std::string, std::string> row;
    for (std::size_t c = 0; c < cells.size() && c < header.size(); ++c) row[header[c]] = cells[c];
    rows.push_back(row);
  }
  return rows;
}

TEST(RqaCommand, WorkedExampleInEveryFormat) {
  struct Expected {
    std::string theiler;
    double RR, DET, L;
    std::size_t Lmax;
    double ENTR, LAM, TT;
  };
  const Expected cases[] = {
      {"1", 56.0 / 182, 36.0 / 56, 2.571429, 6, 0.410116, 0.75, 2.470588},
      {"0", 70.0 / 196, 0.714286, 3.333333, 14, 0.627705, 0.871429, 2.772727},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE("theiler " + c.theiler);
    RqaOptions options;
    options.theiler = static_cast<std::size_t>(std::stoi(c.theiler));
    const RqaMeasures library =
        rqa(embed(worked_series()), {Norm::euclidean, Comparison::less, 0.25}, options);

    const cli_test::CliResult json =
        cli_test::run_cli({"rqa", "-e", "0.25", "-w", c.theiler, "-f", "json"}, kWorkedExample);
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["n"], 14);
    EXPECT_EQ(j["eps"].get<double>(), 0.25);
    EXPECT_FALSE(j.contains("rate"));
    EXPECT_NEAR(j["RR"].get<double>(), c.RR, 1e-6);
    EXPECT_NEAR(j["DET"].get<double>(), c.DET, 1e-6);
    EXPECT_NEAR(j["L"].get<double>(), c.L, 1e-6);
    EXPECT_EQ(j["Lmax"], c.Lmax);
    EXPECT_NEAR(j["ENTR"].get<double>(), c.ENTR, 1e-6);
    EXPECT_NEAR(j["LAM"].get<double>(), c.LAM, 1e-6);
    EXPECT_NEAR(j["TT"].get<double>(), c.TT, 1e-6);
    if (c.theiler == "1") {
      EXPECT_EQ(j["Vmax"], 3);
      EXPECT_NEAR(j["MRT"].get<double>(), 73.0 / 17, 1e-12);
      EXPECT_EQ(j["Wmax"], 5);
    }
    expect_measures(j, library);
    const nlohmann::json& p = j["parameters"];
    EXPECT_EQ(p["norm"], "euclidean");
    EXPECT_EQ(p["comparison"], "<");
    EXPECT_EQ(p["threshold"], "eps");
    EXPECT_EQ(p["theiler"], options.theiler);
    EXPECT_EQ(p["lmin"], 2);
    EXPECT_EQ(p["vmin"], 2);
    EXPECT_EQ(p["dimension"], 1);
    EXPECT_EQ(p["delay"], 1);

    // CSV and TSV: a header row and one row of the same numbers, written exactly.
    for (const auto& [format, sep] : {std::pair{"csv", ','}, std::pair{"tsv", '\t'}}) {
      const cli_test::CliResult run = cli_test::run_cli(
          {"rqa", "-", "-e", "0.25", "-w", c.theiler, "-f", format}, kWorkedExample);
      ASSERT_EQ(run.status, 0) << run.err;
      const auto rows = read_table(run.out, sep);
      ASSERT_EQ(rows.size(), 1u) << run.out;
      EXPECT_EQ(rows[0].at("n"), "14");
      EXPECT_EQ(rows[0].at("eps"), "0.25");
      for (const auto& [name, value] : measure_fields(library)) {
        EXPECT_EQ(rows[0].at(std::string(name)), fmt::format("{}", value)) << format << name;
      }
    }

    // The table: the settings as a comment, then one field a line.
    const cli_test::CliResult table =
        cli_test::run_cli({"rqa", "-e", "0.25", "-w", c.theiler}, kWorkedExample);
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out.rfind("# input=stdin columns=1 dimension=1 delay=1 norm=euclidean", 0), 0u)
        << table.out;
    EXPECT_NE(table.out.find(fmt::format("\nRR     {}\n", library.RR)), std::string::npos)
        << table.out;
    EXPECT_NE(table.out.find(fmt::format("\nLmax   {}\n", library.Lmax)), std::string::npos);
  }
}

// `rpcover generate ... | rpcover rqa -` is the library's call on the same series.
TEST(RqaCommand, PipedSeriesGivesTheLibraryResult) {
  GenerateSettings generate;
  generate.name = "roessler";
  generate.length = 500;
  generate.parameters = {"skip=200"};
  const std::vector<double> series = generate_series(generate);
  const cli_test::CliResult generated =
      cli_test::run_cli({"generate", "roessler", "500", "--param", "skip=200"});
  ASSERT_EQ(generated.status, 0);
  const PhaseSpace space = embed(series, {3, 6});
  // Each norm by its name and by another name it is known by; the echo is the canonical name.
  const std::pair<const char*, const char*> norms[] = {
      {"euclidean", "euclidean"}, {"maximum", "maximum"},   {"manhattan", "manhattan"},
      {"l2", "euclidean"},        {"chebyshev", "maximum"}, {"l1", "manhattan"}};
  for (const auto& [norm, canonical] : norms) {
    SCOPED_TRACE(norm);
    const RecurrenceRule rule{parse_norm(canonical), Comparison::less_equal, 1.2};
    RqaOptions options;
    options.theiler = 3;
    options.lmin = 3;
    options.vmin = 4;
    options.threads = 1;
    const cli_test::CliResult run = cli_test::run_cli(
        {"rqa", "-", "-m",     "3", "-t",     "6", "-n",        norm, "--le", "-e",  "1.2",
         "-w",  "3", "--lmin", "3", "--vmin", "4", "--threads", "3",  "-f",   "json"},
        generated.out);
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json j = nlohmann::json::parse(run.out);
    expect_measures(j, rqa(space, rule, options));
    EXPECT_EQ(j["parameters"]["comparison"], "<=");
    EXPECT_EQ(j["parameters"]["norm"], canonical);
  }
}

// Several columns, chosen by name and by index, are embedded jointly.
TEST(RqaCommand, ColumnsByNameAndIndexAreEmbeddedTogether) {
  std::string text = "# two signals\ntime;x;y\n";
  std::vector<double> x, y;
  for (int i = 0; i < 120; ++i) {
    x.push_back(std::sin(0.3 * i));
    y.push_back(std::cos(0.11 * i) * 2);
    text += fmt::format("{};{};{}\n", i, x.back(), y.back());
  }
  const cli_test::CliResult run = cli_test::run_cli(
      {"rqa", "-c", "y", "-c", "2", "-m", "2", "-t", "3", "-e", "0.4", "-f", "json"}, text);
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json j = nlohmann::json::parse(run.out);
  const std::span<const double> columns[] = {y, x};
  expect_measures(j, rqa(embed(std::span<const std::span<const double>>(columns), {2, 3}),
                         {Norm::euclidean, Comparison::less, 0.4}, {}));
  EXPECT_EQ(j["parameters"]["columns"], nlohmann::json({"y", "x"}));
}

TEST(RqaCommand, WindowsHistogramsAndRates) {
  GenerateSettings generate;
  generate.name = "henon";
  generate.length = 400;
  const std::vector<double> series = generate_series(generate);
  const std::string text = series_text(series);
  const PhaseSpace space = embed(series, {2, 1});
  const RecurrenceRule rule{Norm::euclidean, Comparison::less, 0.3};
  RqaOptions options;
  options.threads = 1;

  const cli_test::CliResult windowed = cli_test::run_cli(
      {"rqa", "-m", "2", "-e", "0.3", "--window", "150", "--step", "60", "-f", "json"}, text);
  ASSERT_EQ(windowed.status, 0) << windowed.err;
  const nlohmann::json w = nlohmann::json::parse(windowed.out);
  const std::vector<WindowMeasures> expected = windowed_rqa(space, rule, 150, 60, options);
  ASSERT_EQ(w["windows"].size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(w["windows"][k]["start"], expected[k].start);
    expect_measures(w["windows"][k], expected[k].measures);
  }
  EXPECT_EQ(w["parameters"]["window"], 150);
  EXPECT_EQ(w["parameters"]["step"], 60);

  test_support::TempDir dir;
  const std::string histograms = (dir.path() / "h.csv").string();
  const cli_test::CliResult whole = cli_test::run_cli(
      {"rqa", "-m", "2", "-e", "0.3", "--histograms", histograms, "-f", "csv"}, text);
  ASSERT_EQ(whole.status, 0) << whole.err;
  const RqaMeasures measures = rqa(space, rule, options);
  const auto rows = read_table(test_support::read_file(histograms), ',');
  const auto at = [](const std::vector<std::uint64_t>& h, std::size_t l) {
    return std::to_string(l < h.size() ? h[l] : 0);
  };
  ASSERT_FALSE(rows.empty());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r].at("length"), std::to_string(r + 1));
    EXPECT_EQ(rows[r].at("diagonal"), at(measures.histograms.diagonal, r + 1));
    EXPECT_EQ(rows[r].at("vertical"), at(measures.histograms.vertical, r + 1));
    EXPECT_EQ(rows[r].at("white"), at(measures.histograms.white, r + 1));
  }

  // The diagonals' rates with a Theiler window of 2: k = 0, 1 have no cells.
  const std::string diagonals = (dir.path() / "d.csv").string();
  const cli_test::CliResult rates = cli_test::run_cli(
      {"rqa", "-m", "2", "-e", "0.3", "-w", "2", "--diagonal-rates", diagonals, "-f", "csv"}, text);
  ASSERT_EQ(rates.status, 0) << rates.err;
  RqaOptions theiler_two = options;
  theiler_two.theiler = 2;
  const RqaMeasures by_diagonal = rqa(space, rule, theiler_two);
  const std::vector<double> want = diagonal_rates(by_diagonal);
  const auto diagonal_rows = read_table(test_support::read_file(diagonals), ',');
  ASSERT_EQ(diagonal_rows.size(), space.size);
  for (std::size_t k = 0; k < diagonal_rows.size(); ++k) {
    EXPECT_EQ(diagonal_rows[k].at("k"), std::to_string(k));
    EXPECT_EQ(diagonal_rows[k].at("recurrent"), std::to_string(by_diagonal.diagonals.recurrent[k]));
    EXPECT_EQ(diagonal_rows[k].at("cells"), std::to_string(by_diagonal.diagonals.cells[k]));
    if (k < 2) {
      EXPECT_EQ(diagonal_rows[k].at("cells"), "0");
    } else {
      EXPECT_NEAR(std::stod(diagonal_rows[k].at("RR")), want[k], 1e-12);
    }
  }
  EXPECT_EQ(
      cli_test::run_cli(
          {"rqa", "-m", "2", "-e", "0.3", "--window", "100", "--diagonal-rates", diagonals}, text)
          .status,
      2);

  const cli_test::CliResult rate =
      cli_test::run_cli({"rqa", "-m", "2", "--rate", "0.05", "-f", "json"}, text);
  ASSERT_EQ(rate.status, 0) << rate.err;
  const nlohmann::json r = nlohmann::json::parse(rate.out);
  const std::span<const double> columns[] = {series};
  const ResolvedThreshold resolved = resolve_threshold({ThresholdMode::rate, 0.05}, columns, space,
                                                       Norm::euclidean, Comparison::less, {});
  EXPECT_EQ(r["eps"].get<double>(), resolved.eps);
  EXPECT_EQ(r["rate"].get<double>(), resolved.rate);
  EXPECT_EQ(r["parameters"]["threshold"], "rate");
  EXPECT_EQ(r["parameters"]["target_rate"].get<double>(), 0.05);
}

// Cross and joint plots of two files against the library's calls on the same spaces; the
// second file is named in the parameters, a cross plot keeps its main diagonal unless -w
// says otherwise, and a joint row adds the second series' threshold.
TEST(RqaCommand, CrossAndJointPlotsOfTwoFiles) {
  std::mt19937 engine(5);
  std::normal_distribution<double> normal;
  std::vector<double> x(160), y(130), z(160);
  for (std::vector<double>* s : {&x, &y, &z}) {
    for (double& v : *s) v = normal(engine);
  }
  test_support::TempDir dir;
  for (const auto& [name, s] : {std::pair<std::string, const std::vector<double>*>{"x.txt", &x},
                                {"y.txt", &y},
                                {"z.txt", &z}}) {
    std::ofstream(dir.path() / name) << series_text(*s);
  }
  const PhaseSpace a = embed(x, {2, 1}), b = embed(y, {2, 1}), c = embed(z, {2, 1});
  const std::span<const double> xy[] = {x, y};
  const auto json_of = [&](std::vector<std::string> args) {
    args.insert(args.end(), {"-m", "2", "-f", "json", "--threads", "2"});
    const cli_test::CliResult run = cli_test::run_cli({args, "", dir.path().string()});
    EXPECT_EQ(run.status, 0) << run.err;
    return nlohmann::json::parse(run.out);
  };
  RqaOptions options;
  options.theiler = 0;
  for (const std::string w : {"", "2"}) {
    SCOPED_TRACE("-w " + w);
    ThresholdOptions search;
    search.theiler = options.theiler = w.empty() ? 0 : 2;
    std::vector<std::string> args = {"rqa", "x.txt", "--cross", "y.txt", "--rate", "0.07"};
    if (!w.empty()) args.insert(args.end(), {"-w", w});
    const nlohmann::json r = json_of(args);
    const ResolvedThreshold resolved = resolve_cross_threshold(
        {ThresholdMode::rate, 0.07}, xy, a, b, Norm::euclidean, Comparison::less, search);
    EXPECT_EQ(r["eps"].get<double>(), resolved.eps);
    EXPECT_EQ(r["rate"].get<double>(), resolved.rate);
    expect_measures(r, cross_rqa(a, b, {Norm::euclidean, Comparison::less, resolved.eps}, options));
    EXPECT_EQ(r["parameters"]["cross"], "y.txt");
    EXPECT_EQ(r["parameters"]["theiler"], search.theiler);
  }

  const nlohmann::json windows =
      json_of({"rqa", "x.txt", "--cross", "y.txt", "-e", "0.8", "--window", "60", "--step", "35"});
  options.theiler = 0;
  const RecurrenceRule rule{Norm::euclidean, Comparison::less, 0.8};
  const auto expected = windowed_cross_rqa(a, b, rule, 60, 35, options);
  ASSERT_EQ(windows["windows"].size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    expect_measures(windows["windows"][k], expected[k].measures);
  }

  const nlohmann::json joint = json_of({"rqa", "x.txt", "--joint", "z.txt", "--eps-std", "0.5"});
  const std::span<const double> xs[] = {x}, zs[] = {z};
  const double eps_x =
      resolve_threshold({ThresholdMode::std_factor, 0.5}, xs, a, Norm::euclidean, Comparison::less)
          .eps;
  const double eps_z =
      resolve_threshold({ThresholdMode::std_factor, 0.5}, zs, c, Norm::euclidean, Comparison::less)
          .eps;
  EXPECT_EQ(joint["eps"].get<double>(), eps_x);
  EXPECT_EQ(joint["eps_b"].get<double>(), eps_z);
  options.theiler = 1;
  expect_measures(joint, joint_rqa(a, {Norm::euclidean, Comparison::less, eps_x}, c,
                                   {Norm::euclidean, Comparison::less, eps_z}, options));
  EXPECT_EQ(joint["parameters"]["joint"], "z.txt");
}

// --window-rate: every row reports the eps and rate of its own window, the library's.
TEST(RqaCommand, ARateInEveryWindow) {
  GenerateSettings generate;
  generate.name = "lorenz";
  generate.length = 900;
  const std::vector<double> series = generate_series(generate);
  const cli_test::CliResult run =
      cli_test::run_cli({"rqa", "-m", "2", "-t", "5", "--rate", "0.06", "--window", "300", "--step",
                         "250", "--window-rate", "-f", "json"},
                        series_text(series));
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json j = nlohmann::json::parse(run.out);
  const auto expected = windowed_rate_rqa(embed(series, {2, 5}), Norm::euclidean, Comparison::less,
                                          0.06, 300, 250, {});
  ASSERT_EQ(j["windows"].size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(j["windows"][k]["eps"].get<double>(), expected[k].threshold.eps);
    EXPECT_EQ(j["windows"][k]["rate"].get<double>(), expected[k].threshold.rate);
    expect_measures(j["windows"][k], expected[k].measures);
  }
  EXPECT_NE(expected.front().threshold.eps, expected.back().threshold.eps);
  EXPECT_EQ(j["parameters"]["window_rate"], true);
}

// --surrogates adds the library's test, bit for bit, one row per measure, and says its
// threshold policy; rqa and cover share it, cover testing its one measure.
TEST(RqaCommand, SurrogatesAddTheLibrarysTest) {
  const std::string data = series_text(generate_series({"henon", 500, {}, 1, ""}));
  const std::vector<double> x = parse_columns(data, "x").columns.front();
  PlotRequest request;
  request.embedding = {2, 1};
  request.threshold = {ThresholdMode::rate, 0.05};
  SignificanceOptions options;
  options.surrogates = 9;
  options.surrogate.method = SurrogateMethod::aaft;
  options.surrogate.seed = 3;
  CoverOptions cover;
  cover.inputs = 4;
  cover.trials = 30;
  struct Case {
    std::vector<std::string> args;
    MeasureFunction measure;
  };
  const Case cases[] = {
      {{"rqa"}, rqa_measure_function(request, 2, 2)},
      {{"cover", "-k", "4", "-T", "30"}, cover_measure_function(request, cover)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    std::vector<std::string> args = c.args;
    for (const char* a : {"-m", "2", "--rate", "0.05", "--surrogates", "9", "--surrogate-method",
                          "aaft", "--surrogate-seed", "3", "-f", "json"}) {
      args.push_back(a);
    }
    const cli_test::CliResult run = cli_test::run_cli(args, data);
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json j = nlohmann::json::parse(run.out);
    const SignificanceResult expected = test_significance(x, c.measure, options);
    ASSERT_EQ(j["significance"].size(), expected.measures.size());
    for (std::size_t m = 0; m < expected.measures.size(); ++m) {
      const nlohmann::json& row = j["significance"][m];
      const MeasureTest& t = expected.measures[m];
      SCOPED_TRACE(t.name);
      EXPECT_EQ(row["measure"], t.name);
      const std::pair<const char*, double> fields[] = {{"value", t.data},
                                                       {"mean", t.mean},
                                                       {"std", t.standard_deviation},
                                                       {"z", t.z},
                                                       {"p_greater", t.p_greater},
                                                       {"p_less", t.p_less},
                                                       {"p_two_sided", t.p_two_sided}};
      for (const auto& [name, value] : fields) {
        if (std::isnan(value)) {
          EXPECT_TRUE(row[name].is_null()) << name;
        } else {
          EXPECT_EQ(number(row[name]), value) << name;
        }
      }
    }
    const nlohmann::json& p = j["parameters"];
    EXPECT_EQ(p["surrogates"], 9);
    EXPECT_EQ(p["surrogate_method"], "aaft");
    EXPECT_EQ(p["surrogate_seed"], 3);
    EXPECT_EQ(p["threshold_policy"], "per surrogate");
  }
}

TEST(RqaCommand, ScaledThresholdsAndNormalizedColumns) {
  std::mt19937 engine(5);
  std::uniform_int_distribution<int> small(0, 9);
  std::vector<double> x(130), y(130);
  std::string text;
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] = small(engine);
    y[i] = 100.0 * small(engine);
    text += fmt::format("{} {}\n", x[i], y[i]);
  }
  const std::vector<std::span<const double>> columns = {x, y};
  RqaOptions options;
  options.theiler = 3;
  for (const auto& [option, mode] : {std::pair{"--eps-max", ThresholdMode::max_fraction},
                                     {"--eps-mean", ThresholdMode::mean_fraction}}) {
    for (const bool normalize : {false, true}) {
      SCOPED_TRACE(std::string(option) + (normalize ? " --normalize" : ""));
      std::vector<std::string> args = {"rqa", "-c", "1",       "-c",   "2",   "-m", "2",   "-w",
                                       "3",   "-n", "maximum", option, "0.2", "-f", "json"};
      if (normalize) args.push_back("--normalize");
      const cli_test::CliResult run = cli_test::run_cli(args, text);
      ASSERT_EQ(run.status, 0) << run.err;
      const nlohmann::json j = nlohmann::json::parse(run.out);
      PlotRequest request;
      request.embedding = {2, 1};
      request.norm = Norm::maximum;
      request.theiler = 3;
      request.threshold = {mode, 0.2};
      request.normalize = normalize;
      const RequestedPlot plot = prepare_request(columns, columns, request, 1);
      EXPECT_EQ(j["eps"].get<double>(), plot.resolved.eps);
      expect_measures(j, rqa(plot.space, plot.rule, options));
      EXPECT_EQ(j["parameters"]["threshold"], threshold_mode_name(mode));
      EXPECT_EQ(j["parameters"][threshold_mode_name(mode)].get<double>(), 0.2);
      EXPECT_EQ(j["parameters"].contains("normalize"), normalize);
    }
  }
  const cli_test::CliResult flat =
      cli_test::run_cli({"rqa", "-e", "1", "--normalize"}, "2\n2\n2\n");
  EXPECT_EQ(flat.status, 1);
  EXPECT_NE(flat.err.find("no deviation"), std::string::npos) << flat.err;
}

// A recording with gaps (empty fields, NA, a blank line): with --missing exclude the command
// gives the library's measures of the plot without the gaps' vectors, bit for bit, and reports
// what it left out; without the option the gap is refused as before.
TEST(RqaCommand, MissingSamplesAreLeftOutOnRequest) {
  std::vector<double> series = generate_series({"henon", 400, {}, 1, ""});
  std::string text = "time,x\n";
  for (std::size_t t = 0; t < series.size(); ++t) {
    const bool gap = t % 97 == 5 || t == 200 || t == 201;
    if (gap) series[t] = std::numeric_limits<double>::quiet_NaN();
    text += t == 150 ? "\n"
                     : fmt::format("{},{}\n", t,
                                   gap ? (t % 2 ? "NA" : "") : fmt::format("{}", series[t]));
  }
  series[150] = std::numeric_limits<double>::quiet_NaN();
  test_support::TempDir dir;
  const std::string file = (dir.path() / "gaps.csv").string();
  std::ofstream(file) << text;

  PlotRequest request;
  request.embedding = {2, 3};
  request.threshold = {ThresholdMode::rate, 0.05};
  const std::span<const double> columns[] = {series};
  const GappedSpace gapped = embed_gapped_request(columns, request);
  const ResolvedThreshold resolved = resolve_gapped_request(columns, gapped, request, 1);
  const RecurrenceRule rule{Norm::euclidean, Comparison::less, resolved.eps};
  EXPECT_EQ(gapped.missing_samples, 8u);
  EXPECT_EQ(gapped.excluded_vectors, 16u);

  const std::vector<std::string> base = {"rqa", file,   "-c",        "x",      "-m",
                                         "2",   "-t",   "3",         "--rate", "0.05",
                                         "-f",  "json", "--missing", "exclude"};
  const cli_test::CliResult whole = cli_test::run_cli(base);
  ASSERT_EQ(whole.status, 0) << whole.err;
  const nlohmann::json j = nlohmann::json::parse(whole.out);
  expect_measures(j, rqa_excluding(gapped.space, gapped.excluded, rule));
  EXPECT_EQ(j["eps"].get<double>(), resolved.eps);
  EXPECT_EQ(j["rate"].get<double>(), resolved.rate);
  EXPECT_EQ(j["excluded_vectors"], 16);
  EXPECT_EQ(j["parameters"]["missing"], "exclude");
  EXPECT_EQ(j["parameters"]["missing_samples"], 8);

  std::vector<std::string> windowed = base;
  windowed.insert(windowed.end(), {"--window", "150", "--step", "100"});
  const cli_test::CliResult w = cli_test::run_cli(windowed);
  ASSERT_EQ(w.status, 0) << w.err;
  const nlohmann::json table = nlohmann::json::parse(w.out)["windows"];
  const auto expected = windowed_rqa_excluding(gapped.space, gapped.excluded, rule, 150, 100);
  ASSERT_EQ(table.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    expect_measures(table[k], expected[k].measures);
    EXPECT_EQ(table[k]["excluded_vectors"], expected[k].measures.excluded);
  }

  const cli_test::CliResult refused =
      cli_test::run_cli({"rqa", file, "-c", "x", "-m", "2", "-t", "3", "--rate", "0.05"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, file + ":7:2: \"NA\" is not a number\n");

  // No gap: the classic result, and the fields only where the option was given.
  const std::string plain = series_text(generate_series({"henon", 300, {}, 1, ""}));
  const cli_test::CliResult classic = cli_test::run_cli({"rqa", "-e", "0.3", "-f", "json"}, plain);
  const cli_test::CliResult asked =
      cli_test::run_cli({"rqa", "-e", "0.3", "-f", "json", "--missing", "exclude"}, plain);
  ASSERT_EQ(asked.status, 0) << asked.err;
  nlohmann::json with = nlohmann::json::parse(asked.out),
                 without = nlohmann::json::parse(classic.out);
  EXPECT_FALSE(without.contains("excluded_vectors"));
  EXPECT_FALSE(without["parameters"].contains("missing_samples"));
  EXPECT_EQ(with["excluded_vectors"], 0);
  with.erase("excluded_vectors");
  with["parameters"].erase("missing");
  with["parameters"].erase("missing_samples");
  EXPECT_EQ(with, without);

  const cli_test::CliResult none =
      cli_test::run_cli({"rqa", "-e", "1", "--missing", "exclude"}, "1\nNA\n3\n");
  EXPECT_EQ(none.status, 0) << none.err;
  const cli_test::CliResult all =
      cli_test::run_cli({"rqa", "-e", "1", "-m", "2", "--missing", "exclude"}, "1\nNA\n3\n");
  EXPECT_EQ(all.status, 1);
  EXPECT_EQ(all.err,
            "stdin: every one of the 2 vectors reads a missing sample (1 of the "
            "samples are missing): nothing is left to quantify\n");
}

TEST(RqaCommand, BadRequests) {
  struct Bad {
    std::vector<std::string> args;
    int status;
  };
  const Bad cases[] = {
      {{"rqa", "-e", "1", "--window", "20"}, 1},
      {{"rqa", "-e", "1", "--window", "2", "--histograms", "h.csv"}, 2},
      {{"rqa", "-e", "1", "--step", "2"}, 2},
      {{"rqa", "-e", "1", "--lmin", "0"}, 2},
      {{"rqa", "-e", "1", "-m", "0"}, 2},
      {{"rqa", "--rate", "1.5"}, 2},
      {{"rqa", "-e", "1", "--rate", "0.5"}, 2},
      {{"rqa", "-e", "1", "-f", "xml"}, 2},
      {{"rqa", "-e", "1", "--threads", "-1"}, 2},
      {{"rqa", "-e", "1", "--cross", "-"}, 2},
      {{"rqa", "-e", "1", "--cross", "nothing.txt"}, 1},
      {{"rqa", "-e", "1", "--cross", "a", "--joint", "b"}, 2},
      {{"rqa", "-e", "1", "--window", "2", "--window-rate"}, 2},
      {{"rqa", "--rate", "0.1", "--window-rate"}, 2},
      {{"rqa", "--rate", "0.1", "--window", "2", "--window-rate", "--cross", "-"}, 2},
      {{"rqa", "--eps-max", "0"}, 2},
      {{"rqa", "--eps-mean", "0.1", "--eps-max", "0.1"}, 2},
      {{"rqa", "--eps-std", "0.1", "--eps-mean", "0.1"}, 2},
      {{"rqa", "--eps-mean", "0.1", "-w", "9"}, 1},  // no cell outside the window
      {{"rqa", "-e", "1", "--missing", "drop"}, 2},
      {{"rqa", "-e", "1", "--missing", "exclude", "--cross", "b.txt"}, 2},
      {{"rqa", "-e", "1", "--missing", "exclude", "--joint", "b.txt"}, 2},
      {{"rqa", "-e", "1", "--missing", "exclude", "--surrogates", "9"}, 2},
      {{"rqa", "--rate", "0.1", "--missing", "exclude", "-w", "9"}, 1},
      {{"cover", "-e", "1", "--missing", "exclude"}, 2},
      {{"rqa", "--neighbours", "2", "--missing", "exclude"}, 2},
      {{"plot", "--neighbours", "2", "--missing", "exclude", "-o", "p.png"}, 2},
      {{"plot", "-e", "1", "--missing", "exclude", "--cross", "b.txt", "-o", "p.png"}, 2},
      {{"sweep", "-e", "0.1:1:4", "--missing", "exclude"}, 2},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(c.args, " ")));
    const cli_test::CliResult run = cli_test::run_cli(c.args, "1\n2\n3\n4\n5\n");
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

}  // namespace
}  // namespace rpcover::cli
