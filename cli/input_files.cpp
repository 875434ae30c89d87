/*
 * Keeps one mutex-guarded list of device and inode pairs for the whole process, so a file is
 * recognised again under another path or hard link.
 */
#include "cli/input_files.hpp"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace rpcover::cli {

namespace {

std::mutex guard;
std::vector<std::pair<dev_t, ino_t>> inputs;

}  // namespace

void remember_input_file(int fd) {
  struct stat info {};
  // A failed fstat is skipped without an error, leaving that file unremembered.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return;
  const std::lock_guard lock(guard);
  const std::pair<dev_t, ino_t> id{info.st_dev, info.st_ino};
  // Reading the same file twice adds one entry.
  if (std::find(inputs.begin(), inputs.end(), id) == inputs.end()) inputs.push_back(id);
}

bool is_input_file(const struct stat& info) {
  const std::lock_guard lock(guard);
  return std::find(inputs.begin(), inputs.end(), std::pair{info.st_dev, info.st_ino}) !=
         inputs.end();
}

}  // namespace rpcover::cli
