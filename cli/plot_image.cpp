/*
 * Copies a picture's grey levels into a png++ image, encodes that in memory and hands the finished
 * bytes to the output set, so a picture that fails to encode stages nothing.
 */
#include "cli/plot_image.hpp"

#include <fmt/format.h>

#include <png++/png.hpp>
#include <sstream>
#include <stdexcept>

#include "cli/atomic_file.hpp"
#include "cli/errors.hpp"

namespace rpcover::cli {

void stage_png(const PlotImage& image, const std::string& path, OutputSet& outputs) {
  const auto width = static_cast<png::uint_32>(image.pixels);
  const auto height = static_cast<png::uint_32>(image.height);
  png::image<png::gray_pixel> picture(width, height);
  for (png::uint_32 row = 0; row < height; ++row) {
    for (png::uint_32 column = 0; column < width; ++column) {
      // Grey levels lie row after row: with 300 pixels a row, column 5 of row 2 is grey[605].
      picture.set_pixel(column, row, image.grey[std::size_t{row} * image.pixels + column]);
    }
  }
  // Encoded in memory, so that a file that fails is named with the system's reason.
  std::ostringstream encoded;
  try {
    picture.write_stream(encoded);
  } catch (const std::exception& e) {
    throw DataError(fmt::format("{}: cannot write the picture: {}", path, e.what()));
  }
  outputs.stage_text(path, std::move(encoded).str());
}

}  // namespace rpcover::cli
