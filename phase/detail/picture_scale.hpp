#pragma once

// Scaling a short plot's picture up by a whole factor, so that it stays sharp.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "phase/plot_image.hpp"

namespace rpcover::detail {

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
