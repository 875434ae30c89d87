/*
 * Compares distance_image with dense_picture, a slow reference that averages the distances of
 * square blocks of cells and turns the means into greys. The first test allows a difference of one
 * grey and covers square and oblong plots, shrunk and enlarged; the second demands identical greys
 * from one and four threads. The last covers a plot without any distance and the arguments that
 * must throw.
 */
#include "phase/distance_image.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using rpcover::Norm;
using rpcover::PhaseSpace;

// The plain reference: every cell's distance, every block's mean, the linear grey scale, the
// picture scaled up by the whole factor.
std::vector<int> dense_picture(const PhaseSpace& a, const PhaseSpace& b, Norm norm,
                               std::size_t max_pixels) {
  // The block side is the larger size over max_pixels, rounded up: 65 vectors at 50 pixels give
  // blocks of 2 and a width of 33, the last block holding one vector. max_pixels must not be 0
  // here.
  const std::size_t block =
      std::max<std::size_t>(1, (std::max(a.size, b.size) + max_pixels - 1) / max_pixels);
  const std::size_t width = (a.size + block - 1) / block, height = (b.size + block - 1) / block;
  std::vector<double> mean(width * height);
  for (std::size_t x = 0; x < width; ++x) {
    for (std::size_t y = 0; y < height; ++y) {
      double sum = 0, cells = 0;
      for (std::size_t i = x * block; i < std::min(a.size, (x + 1) * block); ++i) {
        for (std::size_t j = y * block; j < std::min(b.size, (y + 1) * block); ++j) {
          // For the euclidean norm compared_distance gives the square, so the root is taken before
          // summing; the root of a mean square would be another value.
          const double d = rpcover::compared_distance(a, i, b, j, norm);
          sum += norm == Norm::euclidean ? std::sqrt(d) : d;
          cells += 1;
        }
      }
      // Rows are stored from the top, so block y = 0 lands in the bottom row. Dividing by the
      // counted cells keeps cut-off edge blocks from looking too dark.
      mean[(height - 1 - y) * width + x] = sum / cells;
    }
  }
  const double largest = *std::max_element(mean.begin(), mean.end());
  // Enlarging uses a whole factor, so the picture may stay below max_pixels: 65 blocks at 400
  // pixels give a factor of 6 and a side of 390.
  const std::size_t factor = std::max<std::size_t>(1, max_pixels / std::max(width, height));
  std::vector<int> grey;
  for (std::size_t row = 0; row < height * factor; ++row) {
    for (std::size_t column = 0; column < width * factor; ++column) {
      const double m = mean[row / factor * width + column / factor];
      // The largest mean becomes 255 and half of it 128, as 127.5 rounds up. A picture of zeros,
      // such as one vector against itself, would otherwise divide 0 by 0.
      grey.push_back(largest > 0 ? static_cast<int>(std::lround(255 * m / largest)) : 0);
    }
  }
  return grey;
}

PhaseSpace random_space(std::size_t n, int dimension, std::mt19937& engine) {
  std::normal_distribution<double> value;
  // Delay 1 uses up dimension - 1 samples, so this length leaves exactly n vectors.
  std::vector<double> x(n + static_cast<std::size_t>(dimension - 1));
  for (double& v : x) v = value(engine);
  return rpcover::embed(x, {dimension, 1});
}

// Block means summed in another order may round to the other grey at a half: at most 1 apart.
void expect_near_pictures(const rpcover::PlotImage& image, const std::vector<int>& want,
                          const std::string& context) {
  ASSERT_EQ(image.grey.size(), want.size()) << context;
  for (std::size_t k = 0; k < want.size(); ++k) {
    ASSERT_LE(std::abs(image.grey[k] - want[k]), 1) << context << " pixel " << k;
  }
}

TEST(DistanceImage, EqualsTheDenseReferenceInEveryBlockSize) {
  std::mt19937 engine(2206);
  for (std::size_t n : {1u, 63u, 64u, 65u, 130u, 200u}) {
    for (std::size_t pixels : {1u, 3u, 7u, 50u, 400u}) {
      for (Norm norm : {Norm::euclidean, Norm::maximum, Norm::manhattan}) {
        const PhaseSpace a = random_space(n, 2, engine);
        // The second space is larger than the first at n = 1 (5 vectors) and smaller at n = 200
        // (105), so both oblong shapes occur.
        const PhaseSpace b = random_space(n / 2 + 5, 2, engine);
        const std::string context = "n=" + std::to_string(n) + " size=" + std::to_string(pixels) +
                                    " norm=" + std::string(rpcover::norm_name(norm));
        expect_near_pictures(rpcover::distance_image(a, a, norm, pixels, 3),
                             dense_picture(a, a, norm, pixels), context);
        expect_near_pictures(rpcover::distance_image(a, b, norm, pixels, 2),
                             dense_picture(a, b, norm, pixels), context + " cross");
        expect_near_pictures(rpcover::distance_image(b, a, norm, pixels, 1),
                             dense_picture(b, a, norm, pixels), context + " cross turned");
      }
    }
  }
}

TEST(DistanceImage, SameBitsForAnyThreadCount) {
  std::mt19937 engine(2207);
  const PhaseSpace a = random_space(700, 3, engine);
  const rpcover::PlotImage one = rpcover::distance_image(a, a, Norm::euclidean, 90, 1);
  // No grey of tolerance here: sums whose order changed with the thread count could round
  // differently and fail.
  EXPECT_EQ(rpcover::distance_image(a, a, Norm::euclidean, 90, 4).grey, one.grey);
}

TEST(DistanceImage, EqualVectorsAreBlackAndBadArgumentsThrow) {
  const PhaseSpace flat = rpcover::embed(std::vector<double>(10, 2.5));
  const rpcover::PlotImage image = rpcover::distance_image(flat, flat, Norm::euclidean, 10, 1);
  EXPECT_EQ(image.grey, std::vector<std::uint8_t>(100, 0));
  const PhaseSpace two = rpcover::embed(std::vector<double>{1, 2, 3}, {2, 1});
  EXPECT_THROW(rpcover::distance_image(flat, flat, Norm::euclidean, 0, 1), std::invalid_argument);
  EXPECT_THROW(rpcover::distance_image(flat, two, Norm::euclidean, 10, 1), std::invalid_argument);
  EXPECT_THROW(rpcover::distance_matrix(flat, two, Norm::euclidean, 1), std::invalid_argument);
}

}  // namespace
