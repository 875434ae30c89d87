#include "phase/plot_image.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "phase/column_kernel.hpp"
#include "phase/detail/corridor_tile.hpp"
#include "phase/detail/picture_scale.hpp"
#include "phase/detail/recurrence_tile.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover {

namespace {

// Returns the number of set bits among bits [begin, end) of a packed column.
std::uint64_t bits_in_range(const std::vector<unsigned char>& packed, std::size_t begin,
                            std::size_t end) {
  std::uint64_t count = 0;
  std::size_t i = begin;
  while (i < end && i % 64 != 0) {
    count += static_cast<std::uint64_t>((packed[i / 8] >> (i % 8)) & 1);
    ++i;
  }
  for (; i + 64 <= end; i += 64) {
    std::uint64_t word = 0;
    std::memcpy(&word, packed.data() + i / 8, sizeof word);
    count += static_cast<std::uint64_t>(std::popcount(word));
  }
  for (; i < end; ++i) count += static_cast<std::uint64_t>((packed[i / 8] >> (i % 8)) & 1);
  return count;
}

// Returns the grey of a block: white for no recurrent cell, black for the densest share, on a
// square-root scale so that sparse blocks stay visible beside dense ones.
std::uint8_t shade(double share, double densest) {
  if (share == 0) return 255;
  return static_cast<std::uint8_t>(std::lround(255.0 * (1.0 - std::sqrt(share / densest))));
}

// Returns the bits [lo, hi) of a word, 0 <= lo < hi <= 64.
std::uint64_t bit_range(std::size_t lo, std::size_t hi) {
  const std::uint64_t upto = hi >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << hi) - 1;
  return upto & ~((std::uint64_t{1} << lo) - 1);
}

// The plot a tiled picture is drawn from: cell (i, j) compares vector i of `rows` with vector
// j of `cols` under `rule`, and when `second_rows` is set, also in that second plot.
struct TiledPlot {
  const PhaseSpace* rows = nullptr;
  const PhaseSpace* cols = nullptr;
  RecurrenceRule rule;
  const PhaseSpace* second_rows = nullptr;
  const PhaseSpace* second_cols = nullptr;
  RecurrenceRule second_rule;
};

// Returns the picture of the plot, computed tile by tile (64 x 64 cells) from the tile kernels;
// task y counts the recurrent cells of block row y.
PlotImage tiled_image(const TiledPlot& plot, std::size_t max_pixels, int threads,
                      const ProgressCallback& progress) {
  if (max_pixels == 0) throw std::invalid_argument("size must be 1 or more");
  check_rule(plot.rule);
  if (plot.second_rows) check_rule(plot.second_rule);
  constexpr std::size_t side = detail::kTileSide;
  const std::size_t ni = plot.rows->size, nj = plot.cols->size;
  PlotImage image = detail::picture_layout(ni, nj, max_pixels);
  const std::size_t b = image.block;
  const std::size_t width = image.pixels, height = image.height;
  const int workers = resolve_threads(threads);
  std::vector<double> shares(width * height);
  std::vector<std::vector<std::uint64_t>> counts(static_cast<std::size_t>(workers),
                                                 std::vector<std::uint64_t>(width));
  parallel_for(
      height, workers,
      [&](std::size_t y, int worker) {
        std::vector<std::uint64_t>& count = counts[static_cast<std::size_t>(worker)];
        std::fill(count.begin(), count.end(), 0);
        std::uint64_t words[side], second[side];
        const std::size_t j0 = y * b, j1 = std::min(nj, j0 + b);
        for (std::size_t jt = j0; jt < j1; jt += side) {
          const std::size_t nc = std::min(side, j1 - jt);
          for (std::size_t it = 0; it < ni; it += side) {
            const std::size_t nr = std::min(side, ni - it);
            detail::rule_tile_words({plot.rows, plot.cols, it, nr, jt, nc}, plot.rule, words);
            if (plot.second_rows) {
              detail::rule_tile_words({plot.second_rows, plot.second_cols, it, nr, jt, nc},
                                      plot.second_rule, second);
              for (std::size_t p = 0; p < nc; ++p) words[p] &= second[p];
            }
            for (std::size_t x = it / b; x * b < it + nr; ++x) {
              const std::size_t lo = std::max(x * b, it) - it;
              const std::size_t hi = std::min((x + 1) * b, it + nr) - it;
              const std::uint64_t mask = bit_range(lo, hi);
              for (std::size_t p = 0; p < nc; ++p) {
                count[x] += static_cast<std::uint64_t>(std::popcount(words[p] & mask));
              }
            }
          }
        }
        for (std::size_t x = 0; x < width; ++x) {
          const std::size_t i0 = x * b, i1 = std::min(ni, i0 + b);
          shares[(height - 1 - y) * width + x] =
              static_cast<double>(count[x]) / static_cast<double>((i1 - i0) * (j1 - j0));
        }
      },
      progress);
  const double densest = *std::max_element(shares.begin(), shares.end());
  image.grey.resize(shares.size());
  for (std::size_t k = 0; k < shares.size(); ++k) image.grey[k] = shade(shares[k], densest);
  return detail::scaled_up(std::move(image), max_pixels / std::max(width, height));
}

// Throws std::invalid_argument unless both spaces have the same dimension.
void check_dimensions(const PhaseSpace& a, const PhaseSpace& b) {
  if (a.dimension != b.dimension) {
    throw std::invalid_argument("b has dimension " + std::to_string(b.dimension) +
                                ", a has dimension " + std::to_string(a.dimension));
  }
}

}  // namespace

PlotImage cross_plot_image(const PhaseSpace& a, const PhaseSpace& b, const RecurrenceRule& rule,
                           std::size_t max_pixels, int threads, const ProgressCallback& progress) {
  check_dimensions(a, b);
  return tiled_image({&a, &b, rule, nullptr, nullptr, {}}, max_pixels, threads, progress);
}

PlotImage joint_plot_image(const PhaseSpace& a, const RecurrenceRule& rule_a, const PhaseSpace& b,
                           const RecurrenceRule& rule_b, std::size_t max_pixels, int threads,
                           const ProgressCallback& progress) {
  if (a.size != b.size) {
    throw std::invalid_argument("b has " + std::to_string(b.size) + " vectors, a has " +
                                std::to_string(a.size));
  }
  return tiled_image({&a, &a, rule_a, &b, &b, rule_b}, max_pixels, threads, progress);
}

namespace {

// Returns the square picture of a plot of n vectors, drawn as plot_image draws it: for block
// row y a worker calls count_row(j0, j1, b, worker, count) to add the recurrent cells of the
// row's columns [j0, j1) into count[x], x the block of their row (b cells a side; count holds
// the picture's width and is cleared before the call). With `kept` (one flag per vector,
// packed as a column is), a block's share is over the cells of two kept vectors (count_row
// counts no other), and a pixel without one is kExcludedGrey at one cell a pixel, white in a
// picture of blocks.
template <class CountRow>
PlotImage square_image(std::size_t n, std::size_t max_pixels, int threads,
                       const ProgressCallback& progress, const CountRow& count_row,
                       const std::vector<unsigned char>* kept = nullptr) {
  PlotImage image = detail::picture_layout(n, n, max_pixels);
  const std::size_t b = image.block;
  const std::size_t p = image.pixels;
  const int workers = resolve_threads(threads);
  // The kept vectors of each block (all of them without `kept`).
  std::vector<std::uint64_t> kept_in(p);
  for (std::size_t x = 0; x < p; ++x) {
    const std::size_t i1 = std::min(n, (x + 1) * b);
    kept_in[x] = kept ? bits_in_range(*kept, x * b, i1) : i1 - x * b;
  }
  std::vector<double> shares(p * p);  // image row by image row from the top; < 0: no kept cell
  std::vector<std::vector<std::uint64_t>> counts(static_cast<std::size_t>(workers),
                                                 std::vector<std::uint64_t>(p));
  parallel_for(
      p, workers,
      [&](std::size_t y, int worker) {
        std::vector<std::uint64_t>& count = counts[static_cast<std::size_t>(worker)];
        std::fill(count.begin(), count.end(), 0);
        const std::size_t j0 = y * b;
        const std::size_t j1 = std::min(n, j0 + b);
        count_row(j0, j1, b, worker, count);
        for (std::size_t x = 0; x < p; ++x) {
          const std::uint64_t cells = kept_in[x] * kept_in[y];
          shares[(p - 1 - y) * p + x] =
              cells == 0 ? -1 : static_cast<double>(count[x]) / static_cast<double>(cells);
        }
      },
      progress);
  const double densest = std::max(0.0, *std::max_element(shares.begin(), shares.end()));
  image.grey.resize(p * p);
  for (std::size_t k = 0; k < p * p; ++k) {
    image.grey[k] = shares[k] >= 0 ? shade(shares[k], densest) : b == 1 ? kExcludedGrey : 255;
  }
  return detail::scaled_up(std::move(image), max_pixels / p);
}

}  // namespace

PlotImage plot_image(const PhaseSpace& space, const RecurrenceRule& rule, std::size_t max_pixels,
                     int threads, const ProgressCallback& progress) {
  if (max_pixels == 0) throw std::invalid_argument("size must be 1 or more");
  check_rule(rule);
  const std::size_t n = space.size;
  // Per worker: one packed column, padded to whole 64-bit words.
  std::vector<std::vector<unsigned char>> columns(
      static_cast<std::size_t>(resolve_threads(threads)),
      std::vector<unsigned char>((n + 63) / 64 * 8 + 8, 0));
  // Each column j of the block row is computed packed over every row i, and the recurrent cells
  // of every block (x, y) counted at once.
  return square_image(n, max_pixels, threads, progress,
                      [&](std::size_t j0, std::size_t j1, std::size_t b, int worker,
                          std::vector<std::uint64_t>& count) {
                        std::vector<unsigned char>& column =
                            columns[static_cast<std::size_t>(worker)];
                        for (std::size_t j = j0; j < j1; ++j) {
                          recurrence_column(space, j, rule, column);
                          for (std::size_t x = 0; x < count.size(); ++x) {
                            count[x] += bits_in_range(column, x * b, std::min(n, (x + 1) * b));
                          }
                        }
                      });
}

PlotImage plot_image_excluding(const PhaseSpace& space, std::span<const std::uint8_t> excluded,
                               const RecurrenceRule& rule, std::size_t max_pixels, int threads,
                               const ProgressCallback& progress) {
  if (max_pixels == 0) throw std::invalid_argument("size must be 1 or more");
  check_rule(rule);
  const std::size_t n = space.size;
  if (excluded.size() != n) {
    throw std::invalid_argument("excluded must hold one flag per vector (" + std::to_string(n) +
                                "), not " + std::to_string(excluded.size()));
  }
  std::vector<unsigned char> kept((n + 63) / 64 * 8 + 8, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (!excluded[i]) kept[i / 8] = static_cast<unsigned char>(kept[i / 8] | (1u << (i % 8)));
  }
  std::vector<std::vector<unsigned char>> columns(
      static_cast<std::size_t>(resolve_threads(threads)), std::vector<unsigned char>(kept.size()));
  // As plot_image, the excluded columns skipped and the excluded rows masked out.
  return square_image(
      n, max_pixels, threads, progress,
      [&](std::size_t j0, std::size_t j1, std::size_t b, int worker,
          std::vector<std::uint64_t>& count) {
        std::vector<unsigned char>& column = columns[static_cast<std::size_t>(worker)];
        for (std::size_t j = j0; j < j1; ++j) {
          if (excluded[j]) continue;
          recurrence_column(space, j, rule, column);
          for (std::size_t k = 0; k < column.size(); ++k) column[k] &= kept[k];
          for (std::size_t x = 0; x < count.size(); ++x) {
            count[x] += bits_in_range(column, x * b, std::min(n, (x + 1) * b));
          }
        }
      },
      &kept);
}

PlotImage neighbour_plot_image(const NeighbourPlot& plot, std::size_t max_pixels, int threads,
                               const ProgressCallback& progress) {
  if (max_pixels == 0) throw std::invalid_argument("size must be 1 or more");
  return square_image(
      plot.size, max_pixels, threads, progress,
      [&](std::size_t j0, std::size_t j1, std::size_t b, int, std::vector<std::uint64_t>& count) {
        for (std::size_t j = j0; j < j1; ++j) {
          for (std::uint32_t i : plot.column(j)) ++count[i / b];
        }
      });
}

}  // namespace rpcover
