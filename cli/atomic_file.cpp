#include "cli/atomic_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cli/errors.hpp"
#include "cli/interrupt.hpp"
#include "toolbox/progress.hpp"

namespace rpcover::cli {

namespace {

// Writes every byte of `text` to `fd`; returns false with errno set on failure.
bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = ::write(fd, text.data(), text.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Removes the temporary file and unregisters it when it goes out of scope uncommitted.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target) {
    const std::filesystem::path path(target);
    const std::filesystem::path folder = path.parent_path();
    std::string hidden = ".";
    hidden.append(path.filename().string()).append(".rpcover-XXXXXX");
    name_ = (folder / hidden).string();
    const int fd = ::mkstemp(name_.data());
    if (fd < 0) {
      throw DataError(fmt::format("{}: cannot create: {}", target, std::strerror(errno)));
    }
    ::fchmod(fd, new_file_mode());
    ::close(fd);
    register_temporary_file(name_.c_str());
  }
  ~TemporaryFile() {
    register_temporary_file(nullptr);
    if (!committed_) ::unlink(name_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& name() const { return name_; }

  void commit(const std::string& target) {
    if (stop_signal() != 0) throw Cancelled();
    if (::rename(name_.c_str(), target.c_str()) != 0) {
      throw DataError(fmt::format("{}: cannot write: {}", target, std::strerror(errno)));
    }
    committed_ = true;
  }

 private:
  std::string name_;
  bool committed_ = false;
};

}  // namespace

void write_atomically(const std::string& path,
                      const std::function<void(const std::string& temporary)>& write) {
  if (path.empty()) throw DataError("the output file name is empty");
  TemporaryFile temporary(path);
  write(temporary.name());
  temporary.commit(path);
}

void write_output(const std::string& path, std::string_view text) {
  if (path.empty() || path == "-") {
    if (!write_all(STDOUT_FILENO, text)) {
      throw DataError(fmt::format("standard output: cannot write: {}", std::strerror(errno)));
    }
    return;
  }
  write_atomically(path, [&](const std::string& temporary) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0 || !write_all(fd, text) || ::fsync(fd) != 0) {
      const int error = errno;
      if (fd >= 0) ::close(fd);
      throw DataError(fmt::format("{}: cannot write: {}", path, std::strerror(error)));
    }
    if (::close(fd) != 0) {
      throw DataError(fmt::format("{}: cannot write: {}", path, std::strerror(errno)));
    }
  });
}

}  // namespace rpcover::cli
