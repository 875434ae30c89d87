#pragma once

// The output file of a sweep program: one line per measured step, each on
// disk as a whole before the next step runs.

#include "toolbox/warn_and_exit.hpp"
#include "toolbox/write_all.hpp"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <locale>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

namespace rpcover::detail {

// Creates or empties the file `name` in the working directory and keeps it
// open until the object goes. A file that cannot be created, or a line that
// cannot be written whole (a full disk, a file-size limit, say), prints
// "Open error: " and the name on standard output and ends the process with
// status 255, so that no sweep runs on to lose its results. The file then
// ends with the last line that was written whole: a cut line that could read
// as a valid value is taken back first.
class ResultFile {
 public:
  explicit ResultFile(std::string name)
      : name_(std::move(name)),
        fd_(open(name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
    if (fd_ < 0) {
      fail();
    }
  }
  ResultFile(const ResultFile&) = delete;
  ResultFile& operator=(const ResultFile&) = delete;
  ~ResultFile() { close(fd_); }

  // Writes "key value\n" as a default-formatted stream in the classic locale
  // writes it (6 significant digits for the value).
  template <class Key>
  void write_line(Key key, double value) {
    std::ostringstream line;
    line.imbue(std::locale::classic());
    line << key << ' ' << value << '\n';
    write_whole(line.str());
  }

 private:
  void write_whole(std::string_view text) {
    if (!write_all(fd_, text)) {
      if (ftruncate(fd_, complete_) != 0) {
        // A file that cannot even be cut back is left as it is.
      }
      fail();
    }
    complete_ += static_cast<off_t>(text.size());
  }

  [[noreturn]] void fail() const { warn_and_exit("Open error: " + name_); }

  std::string name_;
  int fd_;
  off_t complete_ = 0;  // bytes of the lines written whole
};

}  // namespace rpcover::detail
