#include "cli/atomic_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "cli/errors.hpp"
#include "cli/input_files.hpp"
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

// Flushes a regular file to its device; other files (a device, a pipe) need no flush and
// may refuse one.
bool synced(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  return !S_ISREG(info.st_mode) || ::fsync(fd) == 0;
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Removes the temporary file and unregisters it when it goes out of scope uncommitted.
class TemporaryFile {
 public:
  // Creates the file beside `target`; `shown` names the output in messages.
  TemporaryFile(const std::string& target, const std::string& shown) {
    const std::filesystem::path path(target);
    const std::filesystem::path folder = path.parent_path();
    std::string hidden = ".";
    hidden.append(path.filename().string()).append(".rpcover-XXXXXX");
    name_ = (folder / hidden).string();
    const int fd = ::mkstemp(name_.data());
    if (fd < 0) {
      throw DataError(fmt::format("{}: cannot create: {}", shown, std::strerror(errno)));
    }
    ::fchmod(fd, new_file_mode());
    ::close(fd);
    register_temporary_file(name_.c_str());
  }
  ~TemporaryFile() {
    unregister_temporary_file(name_.c_str());
    if (!committed_) ::unlink(name_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& name() const { return name_; }

  void commit(const std::string& target, const std::string& shown) {
    if (stop_signal() != 0) throw Cancelled();
    if (::rename(name_.c_str(), target.c_str()) != 0) {
      throw DataError(fmt::format("{}: cannot write: {}", shown, std::strerror(errno)));
    }
    committed_ = true;
  }

 private:
  std::string name_;
  bool committed_ = false;
};

// Returns the file a symbolic link at `path` finally names (links followed as open() does,
// relative ones from the link's folder), or `path` itself when it is no link. A dangling
// link gives the name of the missing target, which the output then creates.
std::string link_target(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path current(path);
  std::error_code error;
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(current, error)); ++hops) {
    const fs::path next = fs::read_symlink(current, error);
    if (error) break;
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  return current.string();
}

// How an output reaches the file system.
enum class Route { replace, direct };

// Returns how `path` is written: a regular or missing file is replaced whole, anything else
// (a device, a pipe) is written into. Throws DataError for a folder and for an input file.
Route route_of(const std::string& path, const std::string& shown) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return Route::replace;
  if (S_ISDIR(info.st_mode))
    throw DataError(fmt::format("{}: cannot write: is a directory", shown));
  if (is_input_file(info)) {
    throw DataError(fmt::format("{}: cannot write: it is the input file", shown));
  }
  return S_ISREG(info.st_mode) ? Route::replace : Route::direct;
}

}  // namespace

void write_atomically(const std::string& path,
                      const std::function<void(const std::string& temporary)>& write) {
  if (path.empty()) throw DataError("the output file name is empty");
  const std::string target = link_target(path);
  if (route_of(target, path) == Route::direct) {
    write(target);
    return;
  }
  TemporaryFile temporary(target, path);
  write(temporary.name());
  temporary.commit(target, path);
}

namespace {

bool is_standard_output(const std::string& path) { return path.empty() || path == "-"; }

void write_standard_output(std::string_view text) {
  if (!write_all(STDOUT_FILENO, text)) {
    throw DataError(fmt::format("standard output: cannot write: {}", std::strerror(errno)));
  }
}

// Returns the writer of `text` into the file it is given; `path` names the output in messages.
std::function<void(const std::string&)> text_writer(const std::string& path,
                                                    std::string_view text) {
  return [path, text](const std::string& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0 || !write_all(fd, text) || !synced(fd)) {
      const int error = errno;
      if (fd >= 0) ::close(fd);
      throw DataError(fmt::format("{}: cannot write: {}", path, std::strerror(error)));
    }
    if (::close(fd) != 0) {
      throw DataError(fmt::format("{}: cannot write: {}", path, std::strerror(errno)));
    }
  };
}

}  // namespace

void write_output(const std::string& path, std::string_view text) {
  if (is_standard_output(path)) {
    write_standard_output(text);
    return;
  }
  write_atomically(path, text_writer(path, text));
}

struct OutputSet::Staged {
  std::string path;                          // as given, for messages
  std::string target;                        // the file put in place (a link's target)
  std::unique_ptr<TemporaryFile> temporary;  // null: written at commit
  std::function<void(const std::string&)> write;
  std::string text;  // kept for standard output and for a text written at commit
};

OutputSet::OutputSet() = default;
OutputSet::~OutputSet() = default;

void OutputSet::stage(const std::string& path,
                      const std::function<void(const std::string& file)>& write) {
  if (path.empty()) throw DataError("the output file name is empty");
  auto staged = std::make_unique<Staged>();
  staged->path = path;
  staged->target = link_target(path);
  if (route_of(staged->target, path) == Route::direct) {
    write(staged->target);  // the writer's resources do not outlive this call
  } else {
    staged->temporary = std::make_unique<TemporaryFile>(staged->target, path);
    write(staged->temporary->name());
  }
  staged_.push_back(std::move(staged));
}

void OutputSet::stage_text(const std::string& path, std::string text) {
  auto staged = std::make_unique<Staged>();
  staged->path = path;
  staged->text = std::move(text);
  if (!is_standard_output(path)) {
    staged->target = link_target(path);
    const std::string_view kept = staged->text;
    if (route_of(staged->target, path) == Route::direct) {
      staged->write = text_writer(path, kept);
    } else {
      staged->temporary = std::make_unique<TemporaryFile>(staged->target, path);
      text_writer(path, kept)(staged->temporary->name());
    }
  }
  staged_.push_back(std::move(staged));
}

void OutputSet::commit() {
  // What cannot be written aside goes first: a failure there still leaves no file in place.
  for (const auto& staged : staged_) {
    if (staged->write) {
      staged->write(staged->target);
    } else if (is_standard_output(staged->path)) {
      write_standard_output(staged->text);
    }
  }
  for (const auto& staged : staged_) {
    if (staged->temporary) staged->temporary->commit(staged->target, staged->path);
  }
  staged_.clear();
}

}  // namespace rpcover::cli
