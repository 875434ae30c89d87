#include "cli/given_plot_command.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "phase/phase_space.hpp"
#include "rqa/quantify.hpp"
#include "tests/cli/json_values.hpp"
#include "tests/cli/run_cli.hpp"
#include "tests/support/dense_plot.hpp"
#include "tests/support/files.hpp"
#include "tests/support/temp_dir.hpp"

namespace rpcover::cli {
namespace {

namespace fs = std::filesystem;
using cli_test::run_cli;

// Returns the plot as a PBM bitmap, row i the i-th line from the top: plain (one character a
// pixel) or raw (8 pixels a byte, the leftmost in the high bit).
std::string pbm(const RecurrenceMatrix& m, bool raw) {
  const auto n = static_cast<std::size_t>(m.rows());
  std::string out = (raw ? "P4\n" : "P1\n") + std::to_string(n) + " " + std::to_string(n) + "\n";
  for (Eigen::Index i = 0; i < m.rows(); ++i) {
    unsigned byte = 0;
    for (Eigen::Index j = 0; j < m.cols(); ++j) {
      if (!raw) {
        out += m(i, j) ? "1 " : "0 ";
        continue;
      }
      byte |= unsigned{m(i, j) ? 1u : 0u} << (7 - j % 8);
      if (j % 8 == 7 || j + 1 == m.cols()) {
        out += static_cast<char>(byte);
        byte = 0;
      }
    }
    if (!raw) out += '\n';
  }
  return out;
}

// A series' own plot, written as a PBM, measures as the library measures the series.
TEST(GivenPlotCommand, OwnPlotAsPbmGivesTheMeasuresOfRqa) {
  std::mt19937 engine(5);
  std::normal_distribution<double> normal;
  std::vector<double> x(140);
  for (double& v : x) v = normal(engine);
  const PhaseSpace space = embed(x, {.dimension = 2, .delay = 2});
  const RecurrenceRule rule{Norm::euclidean, Comparison::less, 0.8};
  const RecurrenceMatrix m = test_support::dense_plot(space, rule);
  test_support::TempDir dir;
  for (bool raw : {false, true}) {
    const fs::path file = dir.path() / (raw ? "raw.pbm" : "plain.pbm");
    std::ofstream(file, std::ios::binary) << pbm(m, raw);
    RqaOptions options;
    options.theiler = 3;
    options.lmin = 3;
    const RqaMeasures want = rqa(space, rule, options);
    const auto result = run_cli({"rqa-plot", file.string(), "-w", "3", "--lmin", "3", "-f", "json",
                                 "--histograms", (dir.path() / "h.json").string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json j = nlohmann::json::parse(result.out);
    for (const auto& [name, value] : measure_fields(want)) {
      SCOPED_TRACE(std::string(name));
      cli_test::expect_same(cli_test::number(j[std::string(name)]), value);
    }
    EXPECT_EQ(j["n"], want.n);
    EXPECT_FALSE(j.contains("eps"));
    EXPECT_EQ(j["parameters"]["format"], "pbm");
    EXPECT_EQ(j["parameters"]["plot"], "given");
    EXPECT_EQ(j["parameters"]["theiler"], 3);
    // The histograms in the same format, as rqa writes them.
    const nlohmann::json h = nlohmann::json::parse(test_support::read_file(dir.path() / "h.json"));
    EXPECT_EQ(h["histograms"][0]["length"], 1);
    EXPECT_EQ(h["parameters"], j["parameters"]);
  }
}

// The first line of the file is row 0: the main diagonal top-left to bottom-right is a line
// of 4 (DET 1), while its mirror image would have no diagonal line. The table names no eps.
TEST(GivenPlotCommand, FileRowsAreMatrixRows) {
  const auto diagonal =
      run_cli({"rqa-plot", "-", "-w", "0", "-f", "csv"}, "P1 4 4 1000 0100 0010 0001\n");
  ASSERT_EQ(diagonal.status, 0) << diagonal.err;
  EXPECT_EQ(diagonal.out.rfind("n,RR,DET,L,Lmax,", 0), 0u) << diagonal.out;
  EXPECT_NE(diagonal.out.find("\n4,0.25,1,4,4,"), std::string::npos) << diagonal.out;
  const auto mirrored =
      run_cli({"rqa-plot", "-", "-w", "0", "-f", "csv"}, "P1 4 4 0001 0010 0100 1000\n");
  ASSERT_EQ(mirrored.status, 0) << mirrored.err;
  EXPECT_NE(mirrored.out.find("\n4,0.25,0,nan,"), std::string::npos) << mirrored.out;
  const auto table = run_cli({"rqa-plot", "-", "-w", "0"}, "P1 4 4 1000 0100 0010 0001\n");
  EXPECT_NE(table.out.find("# input=stdin plot=given format=pbm theiler=0 lmin=2 vmin=2\n"),
            std::string::npos)
      << table.out;
}

// Standard input is read after its header: a shape too large to hold in memory is refused
// before its data, however little follows; data past the shape, however much, is refused as
// it passes it.
TEST(GivenPlotCommand, StandardInputIsBoundedByItsHeader) {
  using namespace std::string_literals;
  const std::string budget = "bytes of a stream held in memory: read it from a file\n";
  const struct {
    std::string input;
    std::string start, end;
  } cases[] = {
      {"\x93NUMPY\x01\x00\x4e\x00{'descr': '|b1', 'fortran_order': False, 'shape': (4294967295, "
       "4294967295), }\n\x01\x00"s,
       "stdin: the shape 4294967295 x 4294967295 needs 18446744065119617025 bytes of data, more "
       "than the ",
       budget},
      {"P4 4294967295 4294967295\n\x01\x02", "stdin: the 4294967295 x 4294967295 bitmap needs ",
       budget},
      {"\x93NUMPY\x01\x00\x42\x00{'descr': '|b1', 'fortran_order': False, 'shape': (2, 2), }"s +
           std::string(6, ' ') + "\n" + std::string(1 << 20, '\0'),
       "stdin: the shape 2 x 2 needs 4 bytes of data, standard input holds more\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    const auto result = run_cli({"rqa-plot", "-"}, c.input);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind(c.start, 0), 0u) << result.err;
    EXPECT_TRUE(result.err.ends_with(c.end)) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

TEST(GivenPlotCommand, OutputsMustDiffer) {
  test_support::TempDir dir;
  const std::string out = (dir.path() / "r.txt").string();
  const auto result = run_cli({"rqa-plot", "-", "-o", out, "--histograms", out}, "P1 1 1 1\n");
  EXPECT_EQ(result.status, 2);
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace rpcover::cli
