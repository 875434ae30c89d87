#include "cli/plot_image.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <png++/png.hpp>
#include <random>

#include "phase/neighbour_plot.hpp"
#include "phase/phase_space.hpp"
#include "tests/cli/run_cli.hpp"
#include "tests/embedding/brute_neighbours.hpp"
#include "tests/phase/neighbour_reference.hpp"
#include "tests/support/run_program.hpp"

namespace rpcover::cli {
namespace {

// The plain reference: the full ni x nj matrix of cell(i, j), then every block's share of
// recurrent cells. `excluded` (empty or one flag per vector of a square plot) leaves the cells
// of the flagged vectors out of the shares: a pixel without a kept cell is kExcludedGrey at one
// cell a pixel, white in blocks.
template <typename Cell>
std::vector<std::uint8_t> dense_picture(std::size_t ni, std::size_t nj, const Cell& cell,
                                        std::size_t block,
                                        const std::vector<std::uint8_t>& excluded = {}) {
  const std::size_t width = (ni + block - 1) / block, height = (nj + block - 1) / block;
  std::vector<double> share(width * height);
  for (std::size_t x = 0; x < width; ++x) {
    for (std::size_t y = 0; y < height; ++y) {
      double hits = 0, cells = 0;
      for (std::size_t i = x * block; i < std::min(ni, (x + 1) * block); ++i) {
        for (std::size_t j = y * block; j < std::min(nj, (y + 1) * block); ++j) {
          if (!excluded.empty() && (excluded[i] || excluded[j])) continue;
          hits += cell(i, j) ? 1 : 0;
          cells += 1;
        }
      }
      share[(height - 1 - y) * width + x] = cells == 0 ? -1 : hits / cells;
    }
  }
  const double densest = std::max(0.0, *std::max_element(share.begin(), share.end()));
  std::vector<std::uint8_t> grey;
  for (double s : share) {
    if (s < 0) {
      grey.push_back(block == 1 ? kExcludedGrey : 255);
      continue;
    }
    grey.push_back(
        s == 0 ? 255 : static_cast<std::uint8_t>(std::lround(255 * (1 - std::sqrt(s / densest)))));
  }
  return grey;
}

// The picture of `width` x `height` pixels with every pixel a square of `factor` pixels a side.
std::vector<std::uint8_t> blown_up(const std::vector<std::uint8_t>& grey, std::size_t width,
                                   std::size_t height, std::size_t factor) {
  std::vector<std::uint8_t> out;
  for (std::size_t row = 0; row < height * factor; ++row) {
    for (std::size_t column = 0; column < width * factor; ++column) {
      out.push_back(grey[row / factor * width + column / factor]);
    }
  }
  return out;
}

std::vector<std::uint8_t> dense_picture(const PhaseSpace& space, const RecurrenceRule& rule,
                                        std::size_t block,
                                        const std::vector<std::uint8_t>& excluded = {}) {
  return dense_picture(
      space.size, space.size,
      [&](std::size_t i, std::size_t j) { return is_recurrent(space, i, space, j, rule); }, block,
      excluded);
}

TEST(PlotImage, EqualsTheDenseReferenceInEveryBlockSize) {
  std::mt19937 engine(5);
  std::uniform_real_distribution<double> uniform(0, 1);
  for (std::size_t length : {1u, 2u, 7u, 64u, 65u, 130u}) {
    std::vector<double> x(length);
    for (double& v : x) v = std::round(uniform(engine) * 8) / 8;  // ties at eps
    for (int m : {1, 2}) {
      if (length <= static_cast<std::size_t>(m - 1)) continue;
      const PhaseSpace space = embed(x, {m, 1});
      for (Norm norm : {Norm::euclidean, Norm::maximum, Norm::manhattan}) {
        for (Comparison comparison : {Comparison::less, Comparison::less_equal}) {
          const RecurrenceRule rule{norm, comparison, 0.25};
          for (std::size_t size :
               {std::size_t{1}, std::size_t{3}, std::size_t{10}, length, 2 * length + 1}) {
            SCOPED_TRACE(testing::Message() << "n " << length << " m " << m << " size " << size);
            const std::size_t block = (space.size + size - 1) / size;
            const std::size_t cells = (space.size + block - 1) / block;
            // A short series is scaled up by a whole factor to at most `size` pixels.
            const std::size_t cell = block == 1 ? size / space.size : 1;
            const PlotImage image = plot_image(space, rule, size, 3);
            EXPECT_EQ(image.block, block);
            EXPECT_EQ(image.cell, cell);
            EXPECT_EQ(image.pixels, cells * cell);
            EXPECT_EQ(image.grey, blown_up(dense_picture(space, rule, block), cells, cells, cell));
          }
        }
      }
    }
  }
  EXPECT_THROW(
      plot_image(embed(std::vector<double>{1, 2}), {Norm::euclidean, Comparison::less, 1}, 0, 1),
      std::invalid_argument);
}

// The cells of excluded vectors are left out of every block's share; alone in a pixel they are
// light grey. Flags at the tile edges, at the ends, in runs, and everywhere.
TEST(PlotImage, ExcludedCellsAreLeftOutOfEveryBlock) {
  std::mt19937 engine(8);
  std::uniform_real_distribution<double> uniform(0, 1);
  std::bernoulli_distribution flag(0.15);
  for (std::size_t length : {1u, 7u, 65u, 130u}) {
    std::vector<double> x(length);
    for (double& v : x) v = std::round(uniform(engine) * 8) / 8;
    const PhaseSpace space = embed(x);
    std::vector<std::vector<std::uint8_t>> masks(3, std::vector<std::uint8_t>(length, 0));
    for (auto& f : masks[0]) f = flag(engine) ? 1 : 0;
    masks[0][0] = masks[0][length - 1] = 1;
    for (std::size_t i = length / 3; i < length / 2; ++i) masks[1][i] = 1;
    masks[2].assign(length, 1);
    const RecurrenceRule rule{Norm::euclidean, Comparison::less, 0.25};
    for (const auto& mask : masks) {
      for (std::size_t size : {std::size_t{3}, std::size_t{10}, length, 2 * length + 1}) {
        SCOPED_TRACE(testing::Message() << "n " << length << " size " << size);
        const std::size_t block = (space.size + size - 1) / size;
        const std::size_t cells = (space.size + block - 1) / block;
        const std::size_t cell = block == 1 ? size / space.size : 1;
        const PlotImage image = plot_image_excluding(space, mask, rule, size, 2);
        EXPECT_EQ(image.grey,
                  blown_up(dense_picture(space, rule, block, mask), cells, cells, cell));
      }
    }
  }
  EXPECT_THROW(plot_image_excluding(embed(std::vector<double>{1, 2}), std::vector<std::uint8_t>(1),
                                    {Norm::euclidean, Comparison::less, 1}, 4, 1),
               std::invalid_argument);
}

// The picture of fixed neighbours counts cell (i, j) where i is a neighbour of column j (so it
// is not symmetric), in every block size, blocks straddling the tiles included.
TEST(PlotImage, NeighbourPictureEqualsTheDenseReference) {
  for (std::size_t length : {2u, 65u, 131u}) {
    const PhaseSpace space = embed(brute::random_series(length + 1, 9, 5), {2, 1});
    for (std::size_t w : {0u, 1u}) {
      const std::size_t k = std::min<std::size_t>(4, space.size - 1);
      const auto columns = brute::neighbour_columns(space, k, Norm::maximum, w);
      const NeighbourPlot plot = neighbour_plot(space, k, Norm::maximum, w, 2);
      for (std::size_t size : {std::size_t{1}, std::size_t{9}, std::size_t{1000}}) {
        SCOPED_TRACE(testing::Message() << "n " << length << " w " << w << " size " << size);
        const std::size_t block = std::max<std::size_t>(1, (space.size + size - 1) / size);
        const std::size_t side = (space.size + block - 1) / block;
        const std::size_t factor = std::max<std::size_t>(1, size / side);
        const PlotImage image = neighbour_plot_image(plot, size, 3);
        EXPECT_EQ(image.grey, blown_up(dense_picture(
                                           space.size, space.size,
                                           [&](std::size_t i, std::size_t j) {
                                             return std::binary_search(columns[j].begin(),
                                                                       columns[j].end(), i);
                                           },
                                           block),
                                       side, side, factor));
      }
    }
  }
}

// Cross pictures are oblong (a's vectors across, b's up) and joint ones AND two plots; blocks
// that straddle the 64-cell tiles are counted whole.
TEST(PlotImage, CrossAndJointPicturesEqualTheDenseReference) {
  std::mt19937 engine(6);
  std::uniform_real_distribution<double> uniform(0, 1);
  for (const auto& [na, nb] : {std::pair<std::size_t, std::size_t>{1, 1}, {70, 150}, {131, 65}}) {
    std::vector<double> x(na + 1), y(nb + 1), z(na + 1);
    for (std::vector<double>* s : {&x, &y, &z}) {
      for (double& v : *s) v = std::round(uniform(engine) * 8) / 8;
    }
    const PhaseSpace a = embed(x, {2, 1}), b = embed(y, {2, 1}), c = embed(z, {2, 1});
    const RecurrenceRule rule{Norm::maximum, Comparison::less_equal, 0.25};
    const RecurrenceRule other{Norm::euclidean, Comparison::less, 0.4};
    for (std::size_t size : {std::size_t{1}, std::size_t{9}, std::size_t{1000}}) {
      SCOPED_TRACE(testing::Message() << "na " << na << " nb " << nb << " size " << size);
      const std::size_t block = std::max<std::size_t>(1, (std::max(na, nb) + size - 1) / size);
      const PlotImage cross = cross_plot_image(a, b, rule, size, 3);
      // A picture under `size` is scaled up by one factor on both sides.
      const std::size_t width = (na + block - 1) / block, height = (nb + block - 1) / block;
      const std::size_t factor = std::max<std::size_t>(1, size / std::max(width, height));
      EXPECT_EQ(cross.pixels, width * factor);
      EXPECT_EQ(cross.height, height * factor);
      EXPECT_EQ(cross.cell, factor);
      EXPECT_EQ(
          cross.grey,
          blown_up(dense_picture(
                       na, nb,
                       [&](std::size_t i, std::size_t j) { return is_recurrent(a, i, b, j, rule); },
                       block),
                   width, height, factor));
      const PlotImage joint = joint_plot_image(a, rule, c, other, size, 2);
      const std::size_t joint_block = std::max<std::size_t>(1, (na + size - 1) / size);
      const std::size_t joint_side = (na + joint_block - 1) / joint_block;
      const std::size_t joint_factor = std::max<std::size_t>(1, size / joint_side);
      EXPECT_EQ(joint.grey, blown_up(dense_picture(
                                         na, na,
                                         [&](std::size_t i, std::size_t j) {
                                           return is_recurrent(a, i, a, j, rule) &&
                                                  is_recurrent(c, i, c, j, other);
                                         },
                                         joint_block),
                                     joint_side, joint_side, joint_factor));
    }
  }
  const PhaseSpace one = embed(std::vector<double>{1, 2, 3});
  EXPECT_THROW(joint_plot_image(one, {}, embed(std::vector<double>{1, 2}), {}, 10, 1),
               std::invalid_argument);
}

TEST(PlotImage, ProgramDrawsTheMainDiagonalFromBottomLeft) {
  test_support::TempDir dir;
  // A ramp: only cells near the main diagonal are recurrent.
  std::string ramp;
  for (int k = 0; k < 40; ++k) ramp += std::to_string(k) + "\n";
  cli_test::CliRun run;
  run.args = {"plot", "-e", "1.5", "-o", (dir.path() / "ramp.png").string()};
  run.input = ramp;
  const cli_test::CliResult result = cli_test::run_cli(run);
  ASSERT_EQ(result.status, 0) << result.err;
  png::image<png::gray_pixel> picture((dir.path() / "ramp.png").string());
  // 40 vectors on the default 1000 pixels: each cell a square of 25 pixels.
  ASSERT_EQ(picture.get_width(), 1000u);
  ASSERT_EQ(picture.get_height(), 1000u);
  const auto at = [&](std::uint32_t i, std::uint32_t j, std::uint32_t dx, std::uint32_t dy) {
    return picture.get_pixel(i * 25 + dx, (39 - j) * 25 + dy);
  };
  for (std::uint32_t d : {0u, 24u}) {
    EXPECT_EQ(at(0, 0, d, d), 0);     // cell (0, 0)
    EXPECT_EQ(at(39, 39, d, d), 0);   // cell (39, 39)
    EXPECT_EQ(at(0, 39, d, d), 255);  // cell (0, 39)
    EXPECT_EQ(at(1, 0, d, 0), 0);     // cell (1, 0)
    EXPECT_EQ(at(2, 0, 0, d), 255);   // cell (2, 0)
  }

  // plot --cross: the ramp across against a shifted, shorter ramp up; the cells i = j + 10
  // are recurrent.
  std::string shifted;
  for (int k = 10; k < 30; ++k) shifted += std::to_string(k) + "\n";
  std::ofstream(dir.path() / "shifted.txt") << shifted;
  run.args = {"plot", "-e", "0.5", "--cross", "shifted.txt", "-o", "cross.png"};
  run.dir = dir.path().string();
  const cli_test::CliResult cross = cli_test::run_cli(run);
  ASSERT_EQ(cross.status, 0) << cross.err;
  png::image<png::gray_pixel> oblong((dir.path() / "cross.png").string());
  // 40 x 20 cells scaled up by one factor, 25, to keep the cells square.
  ASSERT_EQ(oblong.get_width(), 1000u);
  ASSERT_EQ(oblong.get_height(), 500u);
  const auto cell = [&](std::uint32_t i, std::uint32_t j, std::uint32_t dx, std::uint32_t dy) {
    return oblong.get_pixel(i * 25 + dx, (19 - j) * 25 + dy);
  };
  for (std::uint32_t d : {0u, 24u}) {
    EXPECT_EQ(cell(10, 0, d, d), 0);    // cell (10, 0)
    EXPECT_EQ(cell(0, 0, d, d), 255);   // cell (0, 0)
    EXPECT_EQ(cell(29, 19, d, d), 0);   // cell (29, 19)
    EXPECT_EQ(cell(11, 0, d, d), 255);  // cell (11, 0)
  }
}

}  // namespace
}  // namespace rpcover::cli
