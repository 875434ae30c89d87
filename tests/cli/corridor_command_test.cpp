// The corridor threshold and the distance picture through the command: the corridor's cells are
// those of its outer eps less those of its inner eps, bad corridors are usage errors, and the
// distance picture is the block means on a linear scale.

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <png++/png.hpp>
#include <random>
#include <string>
#include <vector>

#include "tests/cli/run_cli.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using cli_test::CliResult;
using cli_test::CliRun;
using cli_test::run_cli;

// Returns the command's run on `input`, expecting success.
CliResult ok(const std::vector<std::string>& args, const std::string& input) {
  CliRun run;
  run.args = args;
  run.input = input;
  CliResult result = run_cli(run);
  EXPECT_EQ(result.status, 0) << result.err;
  return result;
}

// A seeded series of small integers: many distances lie exactly on the edges.
std::string integer_series(std::size_t n) {
  std::mt19937 engine(2205);
  std::uniform_int_distribution<int> value(0, 5);
  std::string text;
  for (std::size_t k = 0; k < n; ++k) text += std::to_string(value(engine)) + "\n";
  return text;
}

TEST(CorridorCommand, CellsAreTheOuterEpsLessTheInnerEps) {
  const std::string input = integer_series(300);
  for (const char* norm : {"euclidean", "maximum", "manhattan"}) {
    for (bool le : {false, true}) {
      std::vector<std::string> base = {"rqa", "-m", "2", "-n", norm, "-w", "0", "-f", "json"};
      if (le) base.push_back("--le");
      const auto rr = [&](std::vector<std::string> threshold) {
        threshold.insert(threshold.begin(), base.begin(), base.end());
        return nlohmann::json::parse(ok(threshold, input).out);
      };
      const nlohmann::json corridor = rr({"--corridor", "1:3"});
      const double outer = rr({"-e", "3"})["RR"].get<double>();
      const double inner = rr({"-e", "1"})["RR"].get<double>();
      SCOPED_TRACE(std::string(norm) + (le ? " <=" : " <"));
      EXPECT_NEAR(corridor["RR"].get<double>(), outer - inner, 1e-12);
      EXPECT_EQ(corridor["eps"], 3.0);
      EXPECT_EQ(corridor["parameters"]["threshold"], "corridor");
      EXPECT_EQ(corridor["parameters"]["eps_in"], 1.0);
    }
  }
}

TEST(CorridorCommand, BadCorridorsAreUsageErrors) {
  const std::string input = integer_series(50);
  const std::vector<std::vector<std::string>> cases = {
      {"rqa", "--corridor", "2:1"},
      {"rqa", "--corridor", "1:1"},
      {"rqa", "--corridor", "-1:2"},
      {"rqa", "--corridor", "1"},
      {"rqa", "--corridor", "a:b"},
      {"cover", "--corridor", "0:inf"},
      {"sweep", "--corridor", "3:2", "--dimension", "1:2"},
      {"plot", "--corridor", "1:2:3", "-o", "x.png"},
      {"rqa", "--corridor", "0:1", "-e", "1"},
      {"sweep", "--corridor", "0:1", "--eps", "0.1:1:3"},
      {"plot", "--distances", "-e", "1", "-o", "x.png"},
      {"plot", "--distances", "--joint", "b.txt", "-o", "x.png"},
      {"plot", "--distances", "--missing", "exclude", "-o", "x.png"},
  };
  for (const auto& args : cases) {
    CliRun run;
    run.args = args;
    run.input = input;
    const CliResult result = run_cli(run);
    SCOPED_TRACE(args[1] + " " + args[2]);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(result.err.find("--corridor") != std::string::npos ||
                result.err.find("--distances") != std::string::npos)
        << result.err;
  }
}

// Returns the grey levels of a PNG file, row by row from the top.
std::vector<int> pixels(const std::string& file) {
  png::image<png::gray_pixel> picture(file);
  std::vector<int> out;
  for (std::uint32_t y = 0; y < picture.get_height(); ++y) {
    for (std::uint32_t x = 0; x < picture.get_width(); ++x) out.push_back(picture.get_pixel(x, y));
  }
  return out;
}

TEST(CorridorCommand, PictureIsTheOuterPictureLessTheInner) {
  test_support::TempDir dir;
  const std::string input = integer_series(90);
  const auto picture = [&](std::vector<std::string> threshold, const std::string& name) {
    const std::string file = (dir.path() / name).string();
    std::vector<std::string> args = {"plot", "-m", "2", "--size", "89", "-o", file};
    args.insert(args.end(), threshold.begin(), threshold.end());
    ok(args, input);
    return pixels(file);
  };
  const std::vector<int> corridor = picture({"--corridor", "1:3"}, "corridor.png");
  const std::vector<int> outer = picture({"-e", "3"}, "outer.png");
  const std::vector<int> inner = picture({"-e", "1"}, "inner.png");
  ASSERT_EQ(corridor.size(), 89u * 89u);
  for (std::size_t k = 0; k < corridor.size(); ++k) {
    ASSERT_EQ(corridor[k] == 0, outer[k] == 0 && inner[k] != 0) << k;
  }
}

TEST(CorridorCommand, DistancePictureShowsBlockMeans) {
  test_support::TempDir dir;
  const std::string file = (dir.path() / "distances.png").string();
  // 0, 1, 2, 3 in blocks of two cells: block means 0.5 (on the main diagonal) and 2, so grey
  // 255 * 0.5 / 2 = 63.75 -> 64 on the diagonal blocks and white off it.
  ok({"plot", "--distances", "--size", "2", "-o", file}, "0\n1\n2\n3\n");
  EXPECT_EQ(pixels(file), (std::vector<int>{255, 64, 64, 255}));
  // --cross: 0, 1 across against 0, 1, 2 up, one pixel a cell scaled by 1: |i - j| / 2.
  const std::string cross = (dir.path() / "cross.png").string();
  test_support::TempDir other;
  const std::string b = (other.path() / "b.txt").string();
  std::FILE* out = std::fopen(b.c_str(), "w");
  ASSERT_NE(out, nullptr);
  std::fputs("0\n1\n2\n", out);
  std::fclose(out);
  ok({"plot", "--distances", "--cross", b, "--size", "3", "-o", cross}, "0\n1\n");
  // Rows from the top: j = 2, 1, 0; columns i = 0, 1.
  EXPECT_EQ(pixels(cross), (std::vector<int>{255, 128, 128, 0, 0, 128}));
}

}  // namespace
