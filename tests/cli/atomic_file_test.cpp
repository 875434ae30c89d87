/*
 * Checks that an output appears whole under its name or not at all, for single writes and for sets
 * put in place by one commit. The tests work in temporary folders and count what is left there, so
 * a forgotten temporary file shows up as an extra entry. Where a signal has to end the writer, a
 * forked child does the writing, and the parent examines its wait status and the folder
 * afterwards.
 */
#include "cli/atomic_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "cli/errors.hpp"
#include "cli/input_files.hpp"
#include "cli/interrupt.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run_program.hpp"

namespace rpcover::cli {
namespace {

namespace fs = std::filesystem;

// Counts the direct entries of a folder, links and subfolders included, without looking inside
// them.
std::size_t entries(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
}

TEST(AtomicFile, WritesTheWholeFileUnderItsName) {
  test_support::TempDir dir;
  const fs::path path = dir.path() / "out.txt";
  write_output(path.string(), "first\n");
  write_output(path.string(), "second\n");
  EXPECT_EQ(test_support::read_file(path), "second\n");
  EXPECT_EQ(entries(dir.path()), 1u);
  // The permissions of a new file, not the private ones of a temporary file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // The mask can be read only by setting it, hence the set to 0 and back above. With a mask of 022
  // the expected mode is 0644.
  EXPECT_EQ(static_cast<mode_t>(fs::status(path).permissions()), 0666 & ~mask);
}

TEST(AtomicFile, AFailureLeavesTheEarlierFileAndNoTemporary) {
  test_support::TempDir dir;
  const fs::path path = dir.path() / "out.png";
  write_output(path.string(), "earlier");
  EXPECT_THROW(write_atomically(path.string(),
                                [](const std::string& temporary) {
                                  test_support::read_file(temporary);
                                  throw std::runtime_error("disk full");
                                }),
               std::runtime_error);
  EXPECT_EQ(test_support::read_file(path), "earlier");
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFile, UnwritablePathsAreDataErrors) {
  test_support::TempDir dir;
  const fs::path missing = dir.path() / "no" / "out.txt";
  EXPECT_THROW(write_output(missing.string(), "x"), DataError);
  // A folder under the output's own name must be refused and kept, and is the single entry counted
  // below.
  fs::create_directory(dir.path() / "taken");
  EXPECT_THROW(write_output((dir.path() / "taken").string(), "x"), DataError);
  EXPECT_TRUE(fs::is_directory(dir.path() / "taken"));
  EXPECT_EQ(entries(dir.path()), 1u);
}

// Returns the message for comparison; "no error" makes a write that wrongly succeeds fail that
// comparison. Exceptions of other types pass through and fail the test.
std::string message_of(const std::function<void()>& run) {
  try {
    run();
  } catch (const DataError& e) {
    return e.what();
  }
  return "no error";
}

TEST(AtomicFile, LinksDevicesFoldersAndInputs) {
  test_support::TempDir dir;
  const fs::path target = dir.path() / "target.json", link = dir.path() / "link.json";
  write_output(target.string(), "old");
  // The relative target is resolved from the link's folder, not from the working directory of the
  // test.
  fs::create_symlink("target.json", link);
  write_output(link.string(), "new");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(test_support::read_file(target), "new");
  EXPECT_EQ(entries(dir.path()), 2u);

  // A device is written into, not replaced by a regular file.
  write_output("/dev/null", "discarded");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // /dev/full can be opened, but every write to it fails for lack of space, so this reaches the
  // error of the write itself.
  EXPECT_EQ(message_of([] { write_output("/dev/full", "x"); }),
            "/dev/full: cannot write: No space left on device");

  EXPECT_EQ(message_of([&] { write_output(dir.path().string(), "x"); }),
            dir.path().string() + ": cannot write: is a directory");

  const int fd = ::open(target.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // The file is remembered by descriptor under its real name, then refused through the link, so
  // comparing path names would not be enough. The descriptor is closed before the check and need
  // not stay open.
  remember_input_file(fd);
  ::close(fd);
  EXPECT_EQ(message_of([&] { write_output(link.string(), "clobbered"); }),
            link.string() + ": cannot write: it is the input file");
  EXPECT_EQ(test_support::read_file(target), "new");
  EXPECT_EQ(entries(dir.path()), 2u);
}

// Writes 4096 bytes into `path`; throws DataError when the write fails.
void fill(const std::string& path) {
  // Without O_CREAT the open fails if the temporary file does not exist yet, so the callers also
  // check that it is there.
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
  const std::string text(4096, 'x');
  // A short write counts as a failure too: under a file-size limit of 100 bytes, fewer than 4096
  // are written.
  const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == 4096;
  if (fd >= 0) ::close(fd);
  if (!written) throw DataError("cannot write");
}

// A child writes a temporary file and ends in `ending` while it exists. Returns the child's
// wait status.
int end_while_writing(const fs::path& folder, void (*ending)(const std::string&)) {
  const pid_t pid = ::fork();
  // The child installs the handlers, leaving those of the test process alone. It leaves through
  // _exit so that it neither runs the exit handlers inherited from the test program nor flushes
  // its buffered output a second time.
  if (pid == 0) {
    install_interrupt_handlers();
    try {
      write_atomically((folder / "out.txt").string(),
                       [ending](const std::string& temporary) { ending(temporary); });
    } catch (const DataError&) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST(AtomicFile, NoEndingButKillLeavesATemporary) {
  struct Ending {
    const char* name;
    void (*run)(const std::string& temporary);
    int signal;  // 0: the write fails and the child exits with status 1
  };
  // The comma operator runs fill first, so the temporary file has content when the signal arrives.
  // The lambdas capture nothing, as they must to convert to plain function pointers.
  const std::vector<Ending> endings = {
      {"hangup", [](const std::string& t) { fill(t), ::raise(SIGHUP); }, SIGHUP},
      {"broken pipe", [](const std::string& t) { fill(t), ::raise(SIGPIPE); }, SIGPIPE},
      {"abort", [](const std::string& t) { fill(t), std::abort(); }, SIGABRT},
      {"cpu limit", [](const std::string& t) { fill(t), ::raise(SIGXCPU); }, SIGXCPU},
      {"alarm from outside", [](const std::string& t) { fill(t), ::raise(SIGALRM); }, SIGALRM},
      // A file-size limit fails the write instead of killing the process with SIGXFSZ.
      {"file-size limit",
       [](const std::string& t) {
         const rlimit limit{100, 100};
         ::setrlimit(RLIMIT_FSIZE, &limit);
         fill(t);
       },
       0},
  };
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.name);
    test_support::TempDir dir;
    const int status = end_while_writing(dir.path(), e.run);
    if (e.signal != 0) {
      // The child must die of the signal itself; cleaning up and then exiting normally would not
      // pass.
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), e.signal);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 1);
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

// Nothing of a set is in place before commit; then all of it is, standard output and a file
// written into (a device) included.
TEST(OutputSet, PutsEveryOutputInPlaceAtCommit) {
  test_support::TempDir dir;
  const fs::path text = dir.path() / "out.txt";
  const fs::path drawn = dir.path() / "out.png";
  OutputSet outputs;
  outputs.stage_text(text.string(), "table\n");
  outputs.stage(drawn.string(), [](const std::string& file) { std::ofstream(file) << "png"; });
  outputs.stage_text("/dev/null", "discarded");
  EXPECT_FALSE(fs::exists(text));
  EXPECT_FALSE(fs::exists(drawn));
  EXPECT_EQ(entries(dir.path()), 2u);  // the two written aside
  outputs.commit();
  EXPECT_EQ(test_support::read_file(text), "table\n");
  EXPECT_EQ(test_support::read_file(drawn), "png");
  EXPECT_EQ(entries(dir.path()), 2u);
}

// A failure in any output, while staging or at commit, leaves every earlier file as it was and
// no temporary file.
TEST(OutputSet, AFailureInAnyOutputLeavesEveryEarlierFile) {
  test_support::TempDir dir;
  const fs::path path = dir.path() / "out.txt";
  write_output(path.string(), "earlier");
  {
    // Never committed: leaving the scope must discard the staged text, which the count at the end
    // of the test confirms.
    OutputSet outputs;
    outputs.stage_text(path.string(), "new");
    EXPECT_THROW(outputs.stage_text((dir.path() / "no" / "x.txt").string(), "x"), DataError);
  }
  {
    OutputSet outputs;
    outputs.stage_text(path.string(), "new");
    EXPECT_THROW(outputs.stage(path.string() + ".png",
                               [](const std::string&) { throw DataError("gnuplot failed"); }),
                 DataError);
  }
  {
    OutputSet outputs;
    outputs.stage_text(path.string(), "new");
    // Staging for the full device does not throw; the failure comes at commit, when the new text
    // is already waiting to replace the earlier file.
    outputs.stage_text("/dev/full", "x");
    EXPECT_THROW(outputs.commit(), DataError);
  }
  EXPECT_EQ(test_support::read_file(path), "earlier");
  EXPECT_EQ(entries(dir.path()), 1u);
}

// A signal that ends the process removes every temporary file of a set, not only the last.
TEST(OutputSet, ASignalRemovesEveryStagedFile) {
  test_support::TempDir dir;
  const pid_t pid = ::fork();
  if (pid == 0) {
    install_interrupt_handlers();
    OutputSet outputs;
    outputs.stage_text((dir.path() / "a.txt").string(), "a");
    outputs.stage_text((dir.path() / "b.txt").string(), "b");
    // The signal is raised while the third output is being written, with the first two staged and
    // not committed.
    outputs.stage((dir.path() / "c.png").string(), [](const std::string& file) {
      fill(file);
      ::raise(SIGHUP);
    });
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGHUP);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace rpcover::cli
