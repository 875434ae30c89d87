#include "cli/gnuplot_figure.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <png++/png.hpp>
#include <string>
#include <vector>

#include "cli/errors.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run_program.hpp"

namespace rpcover::cli {
namespace {

namespace fs = std::filesystem;

std::vector<Record> rows() {
  std::vector<Record> out;
  for (int k = 1; k <= 20; ++k) {
    const double eps = 0.01 * k;
    out.push_back({{"eps", eps}, {"RR", eps * eps}, {"DET", k == 7 ? std::nan("") : 1 - eps}});
  }
  return out;
}

TEST(GnuplotFigure, DrawsAPictureWithoutLocaleOrPath) {
  test_support::TempDir dir;
  const fs::path path = dir.path() / "sweep.png";
  Figure figure;
  figure.title = "a title with 'quotes'";
  figure.x = "eps";
  figure.y = {"RR", "DET"};
  figure.log_x = true;
  figure.width = 640;
  figure.height = 480;
  // The figure must not depend on the caller's locale or PATH.
  const std::string saved_path = getenv("PATH") != nullptr ? getenv("PATH") : "";
  setenv("LC_ALL", "POSIX", 1);
  unsetenv("PATH");
  draw_figure(rows(), figure, path.string());
  setenv("PATH", saved_path.c_str(), 1);
  unsetenv("LC_ALL");
  png::image<png::rgb_pixel> picture(path.string());
  EXPECT_EQ(picture.get_width(), 640u);
  EXPECT_EQ(picture.get_height(), 480u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
}

// A log axis over 0.02 .. 0.5 gets labels at 1, 2 and 5 times the powers of ten (gnuplot alone
// labels only 0.1 there), a wide one only the powers; a curve with a bar gets yerrorlines.
TEST(GnuplotFigure, LogAxisLabelsAndErrorBars) {
  const auto sweep = [](double from, double to) {
    std::vector<Record> out;
    for (int k = 0; k < 5; ++k) {
      const double eps = from * std::pow(to / from, k / 4.0);
      out.push_back({{"eps", eps},
                     {"n", std::int64_t{200}},
                     {"mean_error", 10.0 + k},
                     {"mean_error_over_n", (10.0 + k) / 200},
                     {"standard_error", 0.5}});
    }
    return out;
  };
  Figure figure;
  figure.x = "eps";
  figure.y = {"mean_error_over_n"};
  figure.log_x = true;
  figure.bars = {{"mean_error_over_n", "standard_error", "n"}};
  const std::string narrow = figure_script(figure, sweep(0.02, 0.5), "d", "o");
  EXPECT_NE(narrow.find("set xtics (0.02, 0.05, 0.1, 0.2, 0.5)\n"), std::string::npos) << narrow;
  EXPECT_NE(narrow.find("'d' using 1:4:($5/$2) with yerrorlines"), std::string::npos) << narrow;
  const std::string wide = figure_script(figure, sweep(0.001, 20), "d", "o");
  EXPECT_NE(wide.find("set xtics (0.001, 0.01, 0.1, 1, 10)\n"), std::string::npos) << wide;
  figure.log_x = false;
  figure.y = {"mean_error", "n"};
  figure.bars = {{"mean_error", "standard_error", ""}};
  const std::string linear = figure_script(figure, sweep(0.02, 0.5), "d", "o");
  EXPECT_EQ(linear.find("set xtics ("), std::string::npos);
  EXPECT_NE(linear.find("using 1:3:5 with yerrorlines"), std::string::npos) << linear;
  EXPECT_NE(linear.find("using 1:2 with linespoints"), std::string::npos) << linear;
  // gnuplot takes the script: the picture is drawn.
  test_support::TempDir dir;
  figure.log_x = true;
  draw_figure(sweep(0.02, 0.5), figure, (dir.path() / "bars.png").string());
  EXPECT_TRUE(fs::exists(dir.path() / "bars.png"));
}

// Draws rows() under a file-size limit of 100 bytes (SIGXFSZ ignored, so a write past it
// fails; the hard limit is left, so the soft one can be restored) and exits 3 with the DataError's
// message on standard error, else 0.
[[noreturn]] void draw_under_size_limit(const Figure& figure, const std::string& path) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  const rlimit saved = limit;
  limit.rlim_cur = 100;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  try {
    draw_figure(rows(), figure, path);
  } catch (const DataError& e) {
    ::setrlimit(RLIMIT_FSIZE, &saved);  // the death test's capture of stderr is a file too
    std::fprintf(stderr, "%s\n", e.what());
    std::exit(3);
  }
  std::exit(0);
}

TEST(GnuplotFigure, FailuresLeaveNoFile) {
  test_support::TempDir dir;
  const fs::path path = dir.path() / "sweep.png";
  Figure figure;
  figure.x = "eps";
  figure.y = {"LAM"};
  EXPECT_THROW(draw_figure(rows(), figure, path.string()), UsageError);
  figure.y = {"RR"};
  EXPECT_THROW(draw_figure({}, figure, path.string()), DataError);
  EXPECT_THROW(draw_figure(rows(), figure, (dir.path() / "no" / "x.png").string()), DataError);
  // A scratch file that cannot be written whole (a full temporary folder; here a file-size
  // limit below the data) is named as the cause, not taken for a gnuplot failure.
  // A temporary folder that is not there is named.
  const std::string missing = (dir.path() / "missing").string();
  setenv("TMPDIR", missing.c_str(), 1);
  try {
    draw_figure(rows(), figure, path.string());
    ADD_FAILURE() << "drawn without a temporary folder";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("scratch file for gnuplot in " + missing),
              std::string::npos)
        << e.what();
  }
  unsetenv("TMPDIR");
  EXPECT_EXIT(draw_under_size_limit(figure, path.string()), testing::ExitedWithCode(3),
              "cannot write a scratch file for gnuplot .*: File too large");
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Panels without a finite value are left out (three drawn in one row here), each drawn panel
// marks its value in red; nothing finite to draw is a data error that leaves no file.
TEST(GnuplotFigure, HistogramsMarkTheValueAndSkipEmptyPanels) {
  test_support::TempDir dir;
  const fs::path path = dir.path() / "histograms.png";
  const double nan = std::nan("");
  const std::vector<HistogramPanel> panels = {
      {"a", {1, 2, 2, 3, nan}, 5},
      {"none", {nan, nan}, 1},
      {"b", {4, 4, 4}, 4},
      {"c", {0.1, 0.2}, nan},
  };
  draw_histograms(panels, path.string());
  png::image<png::rgb_pixel> picture(path.string());
  EXPECT_EQ(picture.get_width(), 3 * 360u);
  EXPECT_EQ(picture.get_height(), 300u);
  std::size_t red = 0;
  for (png::uint_32 y = 0; y < picture.get_height(); ++y) {
    for (png::uint_32 x = 0; x < picture.get_width(); ++x) {
      const png::rgb_pixel p = picture.get_pixel(x, y);
      red += p.red == 0xc0 && p.green == 0x39 && p.blue == 0x2b;
    }
  }
  EXPECT_GT(red, 100u);
  const fs::path empty = dir.path() / "empty.png";
  EXPECT_THROW(draw_histograms({{"none", {nan}, 1}}, empty.string()), DataError);
  EXPECT_FALSE(fs::exists(empty));
}

}  // namespace
}  // namespace rpcover::cli
