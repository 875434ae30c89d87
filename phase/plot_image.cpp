#include "phase/plot_image.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "phase/column_kernel.hpp"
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

}  // namespace

PlotImage plot_image(const PhaseSpace& space, const RecurrenceRule& rule, std::size_t max_pixels,
                     int threads, const ProgressCallback& progress) {
  if (max_pixels == 0) throw std::invalid_argument("size must be 1 or more");
  check_rule(rule);
  PlotImage image;
  const std::size_t n = space.size;
  image.block = std::max<std::size_t>(1, (n + max_pixels - 1) / max_pixels);
  image.pixels = (n + image.block - 1) / image.block;
  const std::size_t b = image.block;
  const std::size_t p = image.pixels;
  const int workers = resolve_threads(threads);
  std::vector<double> shares(p * p);  // image row by image row from the top
  // Per worker: one packed column (padded to whole 64-bit words) and the counts of one row of
  // blocks.
  std::vector<std::vector<unsigned char>> columns(
      static_cast<std::size_t>(workers), std::vector<unsigned char>((n + 63) / 64 * 8 + 8, 0));
  std::vector<std::vector<std::uint64_t>> counts(static_cast<std::size_t>(workers),
                                                 std::vector<std::uint64_t>(p));
  // Task y computes the columns j of block row y, each packed over every row i, and counts
  // the recurrent cells of every block (x, y) at once.
  parallel_for(
      p, workers,
      [&](std::size_t y, int worker) {
        std::vector<unsigned char>& column = columns[static_cast<std::size_t>(worker)];
        std::vector<std::uint64_t>& count = counts[static_cast<std::size_t>(worker)];
        std::fill(count.begin(), count.end(), 0);
        const std::size_t j0 = y * b;
        const std::size_t j1 = std::min(n, j0 + b);
        for (std::size_t j = j0; j < j1; ++j) {
          recurrence_column(space, j, rule, column);
          for (std::size_t x = 0; x < p; ++x) {
            count[x] += bits_in_range(column, x * b, std::min(n, (x + 1) * b));
          }
        }
        for (std::size_t x = 0; x < p; ++x) {
          const std::size_t i0 = x * b;
          const std::size_t i1 = std::min(n, i0 + b);
          shares[(p - 1 - y) * p + x] =
              static_cast<double>(count[x]) / static_cast<double>((i1 - i0) * (j1 - j0));
        }
      },
      progress);
  const double densest = *std::max_element(shares.begin(), shares.end());
  image.grey.resize(p * p);
  for (std::size_t k = 0; k < p * p; ++k) image.grey[k] = shade(shares[k], densest);
  return image;
}

}  // namespace rpcover
