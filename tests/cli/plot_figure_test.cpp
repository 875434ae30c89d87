#include "cli/plot_figure.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <png++/png.hpp>
#include <string>
#include <vector>

#include "phase/phase_space.hpp"
#include "tests/cli/run_cli.hpp"
#include "tests/support/files.hpp"
#include "tests/support/temp_dir.hpp"

namespace rpcover::cli {
namespace {

namespace fs = std::filesystem;

PlotFigure words(std::size_t x, std::size_t y) {
  return {"Recurrence plot of a 'quoted' file", "time i", "time j", x, y};
}

// The script spans the axes over the vectors, a pixel over block / cell of them, the picture's
// first row at the top, the plot area a whole zoom of the picture placed to the pixel, and carries
// the labels and the title (quotes doubled).
TEST(PlotFigure, ScriptPlacesThePictureOnTheTimeAxes) {
  PlotImage blocks;
  blocks.pixels = 250;
  blocks.height = 100;
  blocks.block = 4;  // a cross plot of 1000 x 397 vectors in blocks of 4 x 4 cells
  blocks.grey.assign(250 * 100, 255);
  const std::string s = plot_figure_script(blocks, words(1000, 397), "data.bin", "out.png");
  for (const char* part :
       {"set title 'Recurrence plot of a ''quoted'' file'\n", "set ylabel 'time j'\n",
        "set xlabel 'time i; a pixel is a block of 4 × 4 cells'\n",
        "set xrange [0:1000]\nset yrange [0:397]\n",
        "'data.bin' binary array=(250,100) format='%uchar' flipy dx=4 dy=4 origin=(2,2) with image",
        // Zoom 3 (760 / 250 pixels): an area of 750 x 298 (3 * 397 / 4) pixels, in a figure
        // of the least size, 960 x 560, whose room beside the margins is shared by both sides.
        "set terminal pngcairo size 960,560 ", "set output 'out.png'\n",
        "set lmargin at screen 0.15625\nset rmargin at screen 0.9375\n"}) {
    EXPECT_NE(s.find(part), std::string::npos) << part << "\n" << s;
  }
  PlotImage cells;
  cells.pixels = cells.height = 30;
  cells.grey.assign(900, 0);
  const std::string one = plot_figure_script(cells, words(30, 30), "d", "o");
  EXPECT_NE(one.find("set xlabel 'time i'\n"), std::string::npos) << one;
  EXPECT_NE(one.find("dx=1 dy=1 origin=(0.5,0.5)"), std::string::npos) << one;
  EXPECT_NE(one.find("size 960,910 "), std::string::npos) << one;  // zoom 25: 750 x 750
  // A strip of 600 x 3 pixels keeps zoom 1 across and is stretched to 201 pixels up.
  PlotImage strip;
  strip.pixels = 600;
  strip.height = 3;
  strip.grey.assign(1800, 0);
  const PlotFigureSize size = plot_figure_size(strip, words(600, 3));
  EXPECT_EQ(size.area_width, 600);
  EXPECT_EQ(size.area_height, 201);
  EXPECT_EQ(size.height, 560);
}

// A picture scaled up gives back one pixel a cell: the picture drawn at one pixel a cell.
TEST(PlotFigure, UnscaledPictureHasOnePixelACell) {
  std::vector<double> a(37), b(23);
  for (std::size_t k = 0; k < a.size(); ++k) a[k] = static_cast<double>((k * 7) % 11);
  for (std::size_t k = 0; k < b.size(); ++k) b[k] = static_cast<double>((k * 5) % 13);
  const PhaseSpace x = embed(a, {.dimension = 2, .delay = 1});
  const PhaseSpace y = embed(b, {.dimension = 2, .delay = 1});
  const RecurrenceRule rule{Norm::euclidean, Comparison::less, 4};
  const PlotImage scaled = cross_plot_image(x, y, rule, 300, 1);
  ASSERT_EQ(scaled.cell, 8u);
  const PlotImage once = cross_plot_image(x, y, rule, x.size, 1);
  ASSERT_EQ(once.cell, 1u);
  const PlotImage got = unscaled(scaled);
  EXPECT_EQ(got.pixels, once.pixels);
  EXPECT_EQ(got.height, once.height);
  EXPECT_EQ(got.cell, 1u);
  EXPECT_EQ(got.grey, once.grey);
}

// The command draws the figure at its size beside (or instead of) the plain picture, which
// stays as it was; a figure needs gnuplot's PNG and nothing else is left behind.
TEST(PlotFigure, CommandDrawsTheFigure) {
  test_support::TempDir dir;
  std::string series;
  for (int k = 0; k < 300; ++k) series += std::to_string((k * 37) % 101) + "\n";
  const fs::path figure = dir.path() / "figure.png";
  const fs::path plain = dir.path() / "plain.png";
  const fs::path alone = dir.path() / "alone.png";
  const auto both = cli_test::run_cli({"plot", "-m", "2", "--rate", "0.1", "--size", "100", "-o",
                                       plain.string(), "--figure", figure.string(), "-q"},
                                      series);
  ASSERT_EQ(both.status, 0) << both.err;
  png::image<png::rgb_pixel> picture(figure.string());
  // 299 vectors in blocks of 3: 100 pixels, zoom 7, an area of 698 x 698 pixels.
  EXPECT_EQ(picture.get_width(), 960u);
  EXPECT_EQ(picture.get_height(), 698u + 160u);
  const auto without = cli_test::run_cli(
      {"plot", "-m", "2", "--rate", "0.1", "--size", "100", "-o", alone.string(), "-q"}, series);
  ASSERT_EQ(without.status, 0) << without.err;
  EXPECT_EQ(test_support::read_file(plain), test_support::read_file(alone));
  const auto only = cli_test::run_cli(
      {"plot", "-m", "2", "-e", "5", "--figure", (dir.path() / "only.png").string(), "-q"}, series);
  EXPECT_EQ(only.status, 0) << only.err;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 4);
}

}  // namespace
}  // namespace rpcover::cli
