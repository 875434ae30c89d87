#include "cli/plot_image.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <png++/png.hpp>
#include <stdexcept>

#include "cli/atomic_file.hpp"
#include "cli/errors.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover::cli {

namespace {

// Returns the number of recurrent cells (i, j), i in [i0, i1), j in [j0, j1).
std::uint64_t recurrent_cells(const PhaseSpace& space, const RecurrenceRule& rule, std::size_t i0,
                              std::size_t i1, std::size_t j0, std::size_t j1, double threshold) {
  std::uint64_t count = 0;
  for (std::size_t i = i0; i < i1; ++i) {
    for (std::size_t j = j0; j < j1; ++j) {
      count += within(compared_distance(space, i, space, j, rule.norm), threshold, rule.comparison)
                   ? 1
                   : 0;
    }
  }
  return count;
}

std::uint8_t shade(std::uint64_t recurrent, std::uint64_t cells) {
  const double share = static_cast<double>(recurrent) / static_cast<double>(cells);
  return static_cast<std::uint8_t>(std::lround(255.0 * (1.0 - share)));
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
  image.grey.assign(image.pixels * image.pixels, 255);
  const std::size_t b = image.block;
  const std::size_t p = image.pixels;
  const double threshold = compared_threshold(rule);
  // The plot is symmetric: block (x, y) with y <= x is computed once and drawn at both places.
  // Task t handles image column p - 1 - t, so the longest columns are handed out first.
  parallel_for(
      p, threads,
      [&](std::size_t task, int) {
        const std::size_t x = p - 1 - task;
        const std::size_t i0 = x * b;
        const std::size_t i1 = std::min(n, i0 + b);
        for (std::size_t y = 0; y <= x; ++y) {
          const std::size_t j0 = y * b;
          const std::size_t j1 = std::min(n, j0 + b);
          const std::uint64_t cells = static_cast<std::uint64_t>((i1 - i0) * (j1 - j0));
          const std::uint8_t grey =
              shade(recurrent_cells(space, rule, i0, i1, j0, j1, threshold), cells);
          image.grey[(p - 1 - y) * p + x] = grey;
          image.grey[(p - 1 - x) * p + y] = grey;
        }
      },
      progress);
  return image;
}

void write_png(const PlotImage& image, const std::string& path) {
  const auto side = static_cast<png::uint_32>(image.pixels);
  png::image<png::gray_pixel> picture(side, side);
  for (png::uint_32 row = 0; row < side; ++row) {
    for (png::uint_32 column = 0; column < side; ++column) {
      picture.set_pixel(column, row, image.grey[std::size_t{row} * image.pixels + column]);
    }
  }
  write_atomically(path, [&](const std::string& temporary) {
    try {
      picture.write(temporary);
    } catch (const std::exception& e) {
      throw DataError(fmt::format("{}: cannot write the picture: {}", path, e.what()));
    }
  });
}

}  // namespace rpcover::cli
