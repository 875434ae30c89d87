#include "cli/plot_image.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <png++/png.hpp>
#include <random>

#include "phase/phase_space.hpp"
#include "tests/cli/run_cli.hpp"
#include "tests/support/run_program.hpp"

namespace rpcover::cli {
namespace {

// The plain reference: the full matrix, then every block's share of recurrent cells.
std::vector<std::uint8_t> dense_picture(const PhaseSpace& space, const RecurrenceRule& rule,
                                        std::size_t block) {
  const std::size_t n = space.size;
  std::vector<std::vector<bool>> cell(n, std::vector<bool>(n));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) cell[i][j] = is_recurrent(space, i, space, j, rule);
  }
  const std::size_t p = (n + block - 1) / block;
  std::vector<double> share(p * p);
  for (std::size_t x = 0; x < p; ++x) {
    for (std::size_t y = 0; y < p; ++y) {
      double hits = 0, cells = 0;
      for (std::size_t i = x * block; i < std::min(n, (x + 1) * block); ++i) {
        for (std::size_t j = y * block; j < std::min(n, (y + 1) * block); ++j) {
          hits += cell[i][j] ? 1 : 0;
          cells += 1;
        }
      }
      share[(p - 1 - y) * p + x] = hits / cells;
    }
  }
  const double densest = *std::max_element(share.begin(), share.end());
  std::vector<std::uint8_t> grey;
  for (double s : share) {
    grey.push_back(
        s == 0 ? 255 : static_cast<std::uint8_t>(std::lround(255 * (1 - std::sqrt(s / densest)))));
  }
  return grey;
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
          for (std::size_t size : {std::size_t{1}, std::size_t{3}, std::size_t{10}, length}) {
            SCOPED_TRACE(testing::Message() << "n " << length << " m " << m << " size " << size);
            const std::size_t block = (space.size + size - 1) / size;
            const PlotImage image = plot_image(space, rule, size, 3);
            EXPECT_EQ(image.block, block);
            EXPECT_EQ(image.pixels, (space.size + block - 1) / block);
            EXPECT_EQ(image.grey, dense_picture(space, rule, block));
          }
        }
      }
    }
  }
  EXPECT_THROW(
      plot_image(embed(std::vector<double>{1, 2}), {Norm::euclidean, Comparison::less, 1}, 0, 1),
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
  ASSERT_EQ(picture.get_width(), 40u);
  ASSERT_EQ(picture.get_height(), 40u);
  EXPECT_EQ(picture.get_pixel(0, 39), 0);    // cell (0, 0)
  EXPECT_EQ(picture.get_pixel(39, 0), 0);    // cell (39, 39)
  EXPECT_EQ(picture.get_pixel(0, 0), 255);   // cell (0, 39)
  EXPECT_EQ(picture.get_pixel(1, 39), 0);    // cell (1, 0)
  EXPECT_EQ(picture.get_pixel(2, 39), 255);  // cell (2, 0)
}

}  // namespace
}  // namespace rpcover::cli
