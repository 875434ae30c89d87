/*
 * Repeats write(2) on the unwritten tail until none remains or a call fails.
 */
#include "toolbox/write_all.hpp"

#include <unistd.h>

#include <cerrno>

namespace rpcover {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      if (wrote == 0) {
        // A zero return sets no errno, so the caller would read a stale one.
        errno = ENOSPC;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

}  // namespace rpcover
