#include "cli/plot_image.hpp"

#include <fmt/format.h>

#include <png++/png.hpp>
#include <stdexcept>

#include "cli/atomic_file.hpp"
#include "cli/errors.hpp"

namespace rpcover::cli {

void write_png(const PlotImage& image, const std::string& path) {
  const auto width = static_cast<png::uint_32>(image.pixels);
  const auto height = static_cast<png::uint_32>(image.height);
  png::image<png::gray_pixel> picture(width, height);
  for (png::uint_32 row = 0; row < height; ++row) {
    for (png::uint_32 column = 0; column < width; ++column) {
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
