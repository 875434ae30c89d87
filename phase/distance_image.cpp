#include "phase/distance_image.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "phase/detail/picture_scale.hpp"
#include "phase/detail/recurrence_tile.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover {

namespace {

// Throws std::invalid_argument unless both spaces have the same dimension.
void check_same_dimension(const PhaseSpace& rows, const PhaseSpace& cols) {
  if (rows.dimension != cols.dimension) {
    throw std::invalid_argument("b has dimension " + std::to_string(cols.dimension) +
                                ", a has dimension " + std::to_string(rows.dimension));
  }
}

// Returns the distance of a compared distance: its square root for the Euclidean norm.
double plain_distance(double compared, Norm norm) {
  return norm == Norm::euclidean ? std::sqrt(compared) : compared;
}

}  // namespace

std::vector<double> distance_matrix(const PhaseSpace& rows, const PhaseSpace& cols, Norm norm,
                                    int threads) {
  check_same_dimension(rows, cols);
  std::vector<double> out(rows.size * cols.size);
  parallel_for(rows.size, threads, [&](std::size_t i, int) {
    for (std::size_t j = 0; j < cols.size; ++j) {
      out[i * cols.size + j] = plain_distance(compared_distance(rows, i, cols, j, norm), norm);
    }
  });
  return out;
}

PlotImage distance_image(const PhaseSpace& rows, const PhaseSpace& cols, Norm norm,
                         std::size_t max_pixels, int threads, const ProgressCallback& progress) {
  if (max_pixels == 0) throw std::invalid_argument("size must be 1 or more");
  check_same_dimension(rows, cols);
  if (rows.size == 0 || cols.size == 0) {
    throw std::invalid_argument("space must hold at least one vector");
  }
  constexpr std::size_t side = detail::kTileSide;
  const std::size_t ni = rows.size, nj = cols.size;
  PlotImage image = detail::picture_layout(ni, nj, max_pixels);
  const std::size_t b = image.block;
  const std::size_t width = image.pixels, height = image.height;
  const int workers = resolve_threads(threads);
  const detail::DistanceTileKernel kernel = detail::best_distance_tile_kernel();
  // The plot of one space is symmetric bit for bit (|fl(x - y)| = |fl(y - x)|, summed in the
  // same order), so block (x, y) of the upper triangle gives block (y, x) too.
  const bool mirror = &rows == &cols;
  std::vector<double> means(width * height);
  std::vector<std::vector<double>> sums(static_cast<std::size_t>(workers),
                                        std::vector<double>(width));
  std::vector<std::vector<double>> tiles(static_cast<std::size_t>(workers),
                                         std::vector<double>(side * side));
  // Task y sums the distances of block row y, tile by tile in one order.
  parallel_for(
      height, workers,
      [&](std::size_t y, int worker) {
        std::vector<double>& sum = sums[static_cast<std::size_t>(worker)];
        double* distances = tiles[static_cast<std::size_t>(worker)].data();
        std::fill(sum.begin(), sum.end(), 0.0);
        const std::size_t j0 = y * b, j1 = std::min(nj, j0 + b);
        const std::size_t last = mirror ? j1 : ni;  // the rows of blocks x <= y
        for (std::size_t jt = j0; jt < j1; jt += side) {
          const std::size_t nc = std::min(side, j1 - jt);
          for (std::size_t it = 0; it < last; it += side) {
            const std::size_t nr = std::min(side, last - it);
            kernel({&rows, &cols, it, nr, jt, nc}, norm, distances);
            // Each row's sum over the tile's columns first: independent lanes, not one chain.
            double row_sums[side] = {};
            for (std::size_t p = 0; p < nc; ++p) {
              const double* column = distances + p * side;
              if (norm == Norm::euclidean) {
                for (std::size_t r = 0; r < nr; ++r) row_sums[r] += std::sqrt(column[r]);
              } else {
                for (std::size_t r = 0; r < nr; ++r) row_sums[r] += column[r];
              }
            }
            for (std::size_t x = it / b; x * b < it + nr; ++x) {
              const std::size_t lo = std::max(x * b, it) - it;
              const std::size_t hi = std::min((x + 1) * b, it + nr) - it;
              for (std::size_t r = lo; r < hi; ++r) sum[x] += row_sums[r];
            }
          }
        }
        const std::size_t blocks = mirror ? y + 1 : width;
        for (std::size_t x = 0; x < blocks; ++x) {
          const std::size_t i0 = x * b, i1 = std::min(ni, i0 + b);
          const double mean = sum[x] / static_cast<double>((i1 - i0) * (j1 - j0));
          means[(height - 1 - y) * width + x] = mean;
          if (mirror) means[(height - 1 - x) * width + y] = mean;
        }
      },
      progress);
  const double largest = means.empty() ? 0 : *std::max_element(means.begin(), means.end());
  image.grey.resize(means.size());
  for (std::size_t k = 0; k < means.size(); ++k) {
    image.grey[k] = largest > 0 ? static_cast<std::uint8_t>(std::lround(255.0 * means[k] / largest))
                                : std::uint8_t{0};
  }
  return detail::scaled_up(std::move(image), max_pixels / std::max(width, height));
}

}  // namespace rpcover
