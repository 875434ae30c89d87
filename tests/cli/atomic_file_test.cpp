#include "cli/atomic_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "cli/errors.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run_program.hpp"

namespace rpcover::cli {
namespace {

namespace fs = std::filesystem;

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
  fs::create_directory(dir.path() / "taken");
  EXPECT_THROW(write_output((dir.path() / "taken").string(), "x"), DataError);
  EXPECT_TRUE(fs::is_directory(dir.path() / "taken"));
  EXPECT_EQ(entries(dir.path()), 1u);
}

}  // namespace
}  // namespace rpcover::cli
