// Fuzz target of the command line: any arguments and input file end in status 0, 1 or 2,
// and a failure says so in exactly one line without control characters. The run happens in a
// private temporary folder on two worker threads; standard output is discarded.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/command_line.hpp"
#include "cli/distributed/mpi_context.hpp"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "command fuzz: %s: %s\n", what, detail.c_str());
  std::abort();
}

constexpr std::size_t kMaxInput = 512;

char folder[] = "/tmp/rpcover-command-fuzz-XXXXXX";

// Removes the folder and everything the runs left in it.
void remove_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// Moves into a fresh folder, removed at exit, and points standard output at /dev/null and
// standard error at a file there; returns that file's descriptor.
int prepare() {
  static int errors = -1;
  if (errors >= 0) return errors;
  if (::mkdtemp(folder) == nullptr || ::chdir(folder) != 0) fail("setup", "no folder");
  std::atexit(remove_folder);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDOUT_FILENO);
  ::close(null);
  errors = ::open("errors.txt", O_RDWR | O_CREAT | O_TRUNC, 0600);
  return errors;
}

// A run kept small: no paths outside the folder, no gnuplot, no number above 3 digits
// (series lengths, trials, picture sizes and thread counts stay small).
bool bounded(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a.find('/') != std::string::npos || a.starts_with("--plot") || a.starts_with("--threads"))
      return false;
    if (std::count_if(a.begin(), a.end(), [](char c) { return c >= '0' && c <= '9'; }) > 3)
      return false;
  }
  return true;
}

// Whether the subcommand takes --threads.
bool takes_threads(std::string_view subcommand) {
  static constexpr std::string_view threaded[] = {"rqa",       "cover", "network", "plot",
                                                  "surrogate", "sweep", "embed"};
  return std::find(std::begin(threaded), std::end(threaded), subcommand) != std::end(threaded);
}

}  // namespace

// The bytes up to the last NUL are the arguments, NUL-separated ("@" names the input file);
// the bytes after it are the input file, of which the first kMaxInput are written (the cost
// of a run grows with the series; a longer file finds nothing a short one does not).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = bytes.rfind('\0');
  if (split == std::string_view::npos) return 0;
  std::vector<std::string> args = {"rpcover"};
  for (std::size_t pos = 0; pos <= split;) {
    const std::size_t end = bytes.find('\0', pos);
    args.emplace_back(bytes.substr(pos, end - pos));
    if (args.back() == "@") args.back() = "in.txt";
    pos = end + 1;
  }
  if (args.size() > 16 || !bounded(args)) return 0;
  // Every core would be started for each run; two workers keep the threaded paths in play
  // (results do not depend on the count).
  if (args.size() > 1 && takes_threads(args[1])) args.insert(args.begin() + 2, {"--threads", "2"});
  const int errors = prepare();
  {
    const int fd = ::open("in.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string_view input = bytes.substr(split + 1, kMaxInput);
    if (fd < 0 || ::write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
      fail("setup", "cannot write the input");
    ::close(fd);
  }
  const int saved = ::dup(STDERR_FILENO);
  ::ftruncate(errors, 0);
  ::lseek(errors, 0, SEEK_SET);
  ::dup2(errors, STDERR_FILENO);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  static rpcover::cli::MpiContext job;  // this process alone, as main() makes it
  const int status = rpcover::cli::run_command(job, static_cast<int>(args.size()), argv.data());
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::string message(static_cast<std::size_t>(::lseek(errors, 0, SEEK_END)), '\0');
  ::pread(errors, message.data(), message.size(), 0);
  if (status != 0 && status != 1 && status != 2) fail("exit status", std::to_string(status));
  if (status != 0) {
    if (message.empty() || message.back() != '\n') fail("no message line", message);
    for (std::size_t k = 0; k + 1 < message.size(); ++k) {
      const auto c = static_cast<unsigned char>(message[k]);
      if (c < 0x20 || c == 0x7f) fail("a control byte in the message", message);
    }
  }
  return 0;
}
