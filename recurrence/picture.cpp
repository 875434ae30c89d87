#include "recurrence/picture.hpp"

#include <png++/png.hpp>

#include <stdexcept>

void save_rec_png(const RecurrenceMatrix* matrix, std::string path) {
  if (matrix->rows() != matrix->cols()) {
    throw std::invalid_argument("save_rec_png: matrix is not square");
  }
  const auto width = static_cast<png::uint_32>(matrix->cols());
  const auto height = static_cast<png::uint_32>(matrix->rows());
  png::image<png::rgb_pixel> image(width, height);
  const png::rgb_pixel black(0, 0, 0);
  const png::rgb_pixel white(255, 255, 255);
  for (png::uint_32 x = 0; x < width; ++x) {
    for (png::uint_32 y = 0; y < height; ++y) {
      image.set_pixel(x, height - 1 - y, (*matrix)(x, y) ? black : white);
    }
  }
  image.write(path);
}
