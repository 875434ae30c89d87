#pragma once

// The layout of a plot's picture (square blocks of cells, one a pixel) and the scaling of a
// short plot's picture up by a whole factor, so that it stays sharp.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "phase/plot_image.hpp"

namespace rpcover::detail {

// Returns an empty picture (no grey levels yet) of a plot of `columns` cells across and `rows`
// up: blocks of ceil(max(columns, rows) / max_pixels) cells a side (at least 1; max_pixels >= 1),
// ceil(columns / block) pixels wide and ceil(rows / block) high.
inline PlotImage picture_layout(std::size_t columns, std::size_t rows, std::size_t max_pixels) {
  PlotImage image;
  image.block = std::max<std::size_t>(1, (std::max(columns, rows) + max_pixels - 1) / max_pixels);
  image.pixels = (columns + image.block - 1) / image.block;
  image.height = (rows + image.block - 1) / image.block;
  return image;
}

// Returns the picture with every pixel a square of `factor` pixels a side (factor >= 1; 0 and 1
// leave it as it is); an oblong picture keeps its shape. Sets image.cell to the factor.
inline PlotImage scaled_up(PlotImage image, std::size_t factor) {
  if (factor <= 1) return image;
  const std::size_t p = image.pixels, h = image.height;
  const std::size_t q = p * factor, r = h * factor;
  std::vector<std::uint8_t> grey(q * r);
  for (std::size_t row = 0; row < r; ++row) {
    for (std::size_t column = 0; column < q; ++column) {
      grey[row * q + column] = image.grey[(row / factor) * p + column / factor];
    }
  }
  image.grey = std::move(grey);
  image.pixels = q;
  image.height = r;
  image.cell = factor;
  return image;
}

}  // namespace rpcover::detail
