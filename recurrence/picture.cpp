#include "recurrence/picture.hpp"

#include "toolbox/write_all.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <png++/png.hpp>

#include <cerrno>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace {

[[noreturn]] void throw_errno(const std::string& path) {
  throw std::system_error(errno, std::generic_category(), path);
}

// Writes `bytes` to the file at `path`, created or emptied; any failure of
// open, write or close throws std::system_error whose text is
// "<path>: <reason>".
void write_file(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    throw_errno(path);
  }
  if (!rpcover::write_all(fd, bytes)) {
    const int error = errno;
    close(fd);
    errno = error;
    throw_errno(path);
  }
  if (close(fd) != 0) {
    throw_errno(path);
  }
}

}  // namespace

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
  // Encoded in memory first, so that a failed write is told by the system's
  // own reason rather than by a stream state.
  std::ostringstream encoded;
  image.write_stream(encoded);
  write_file(path, encoded.view());
}
