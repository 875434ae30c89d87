/*
 * Checks the toolbox functions that load, save and copy files, read streams and split path names.
 * The Files fixture supplies a temporary directory and a C; put() prepares files and read_file()
 * inspects them, so a saving function is not judged by the matching loader. Failures surface in
 * three ways: binload ends the process and is run in a child, binsave stays silent, and filecopy
 * throws std::ios_base::failure.
 */
#include "tests/support/files.hpp"
#include "tests/support/exit_capture.hpp"
#include "tests/support/run_program.hpp"
#include "toolbox/toolbox.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ios>
#include <sstream>
#include <string>
#include <utility>

namespace {

using namespace std::string_literals;
using test_support::read_file;
using test_support::TempDir;

// Binary mode keeps newline bytes untranslated. The temporary stream is destroyed at the end of
// the statement, which flushes and closes the file before the caller goes on.
void put(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// GoogleTest constructs a new fixture object for each test, so file names such as "from" and "f"
// can be reused without clashing.
class Files : public ::testing::Test {
 protected:
  std::string path(const char* leaf) const { return (dir.path() / leaf).string(); }
  TempDir dir;
  C c;
};

TEST_F(Files, BinloadReturnsEveryByteOfTheFile) {
  // The s suffix takes the length from the literal, so the zero bytes stay part of the string.
  const std::string bytes = "a\0b\0\0\xff\n"s;
  put(path("zeros"), bytes);
  EXPECT_EQ(c.binload(path("zeros").c_str()), bytes);
  put(path("empty"), "");
  EXPECT_EQ(c.binload(path("empty").c_str()), "");
}

// Runs binload on `name` in a child and returns what it printed; the child
// must exit with status 255.
std::string binload_exit_output(const std::string& name) {
  return test_support::output_of_exit([&] {
    C c;
    c.binload(name.c_str());
  });
}

TEST_F(Files, BinloadOfAnUnopenableFileEndsTheProcess) {
  const std::string missing = path("missing");
  EXPECT_EQ(binload_exit_output(missing), "Open error: " + missing + "\n");
  // On Linux a directory can be opened for reading and fails when it is read, so it takes another
  // path to the same message.
  const std::string directory = dir.path().string();
  EXPECT_EQ(binload_exit_output(directory), "Open error: " + directory + "\n");
}

TEST_F(Files, BinsaveCreatesOrEmptiesTheFile) {
  c.binsave(path("f").c_str(), std::string("longer text"));
  // The second text is shorter on purpose: without truncation the tail of "longer text" would
  // remain.
  c.binsave(path("f").c_str(), "x\0y"s);
  EXPECT_EQ(read_file(path("f")), "x\0y"s);
}

TEST_F(Files, BinsaveFlagsChooseAppendOrTruncate) {
  struct Case {
    int bin, append;
    const char* expected;
  };
  // Each row makes two calls on a file holding "old". Appending keeps everything, while truncating
  // also drops the "ab" of the first call and leaves "cd". A flag other than 0 or 1, in either
  // position, writes nothing.
  const Case cases[] = {{1, 1, "oldabcd"}, {0, 1, "oldabcd"}, {1, 0, "cd"},  {0, 0, "cd"},
                        {2, 0, "old"},     {1, 2, "old"},     {-1, 1, "old"}};
  const std::string ab = "ab", cd = "cd";
  for (const Case& k : cases) {
    put(path("f"), "old");
    c.binsave(path("f").c_str(), &ab, k.bin, k.append);
    c.binsave(path("f").c_str(), &cd, k.bin, k.append);
    EXPECT_EQ(read_file(path("f")), k.expected) << k.bin << "," << k.append;
  }
  // With an invalid flag the file must not even be created.
  c.binsave(path("never").c_str(), &ab, 2, 0);
  EXPECT_FALSE(std::filesystem::exists(path("never")));
}

TEST_F(Files, BinsaveToAnUnopenableFileIsSilent) {
  const std::string data = "x";
  c.binsave(path("no/such/dir").c_str(), data);
  c.binsave(path("no/such/dir").c_str(), &data, 1, 1);
  EXPECT_FALSE(std::filesystem::exists(path("no")));
}

TEST(PathNames, SplitAtTheLastSlash) {
  struct Case {
    const char *path, *base, *dir;
  };
  // Without a slash both functions return the whole name, where POSIX dirname would give ".". Only
  // the last slash is removed, so "a//b" leaves "a/" and "/x" leaves an empty directory.
  const Case cases[] = {{"a/b/c.txt", "c.txt", "a/b"},
                        {"c.txt", "c.txt", "c.txt"},
                        {"a/b/", "", "a/b"},
                        {"/x", "x", ""},
                        {"/", "", ""},
                        {"", "", ""},
                        {"a//b", "b", "a/"}};
  C c;
  for (const Case& k : cases) {
    EXPECT_EQ(c.basename(k.path), k.base) << k.path;
    EXPECT_EQ(c.dirname(k.path), k.dir) << k.path;
  }
}

TEST(ReadStream, CollectsEverythingFromTheCurrentPosition) {
  // Extracting the word stops before the space, so the remainder begins with that space.
  std::istringstream in("skip rest \0 with\n spaces \t"s);
  std::string word;
  in >> word;
  C c;
  EXPECT_EQ(c.read_stream(in), " rest \0 with\n spaces \t"s);
  EXPECT_EQ(c.read_stream(in), "");
}

TEST_F(Files, FilecopyCopiesAllBytesOverAnExistingFile) {
  std::string bytes(100000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // As 7 is odd, i * 7 modulo 256 runs through all 256 byte values before it repeats.
    bytes[i] = static_cast<char>(i * 7);
  }
  put(path("from"), bytes);
  // The old target is twice as long, so a copy that failed to truncate would show.
  put(path("to"), std::string(200000, 'x'));
  c.filecopy(path("from"), path("to"));
  EXPECT_EQ(read_file(path("to")), bytes);
}

TEST_F(Files, FilecopyOfAnEmptyFileGivesAnEmptyFile) {
  put(path("from"), "");
  put(path("to"), "old contents");
  // Inserting an empty stream buffer with operator<< sets failbit, so a copy made that way needs
  // to treat the empty source apart or it would throw here.
  EXPECT_NO_THROW(c.filecopy(path("from"), path("to")));
  EXPECT_TRUE(std::filesystem::exists(path("to")));
  EXPECT_EQ(read_file(path("to")), "");
}

TEST_F(Files, FilecopyThrowsStreamFailures) {
  put(path("from"), "data");
  EXPECT_THROW(c.filecopy(path("missing"), path("to")), std::ios_base::failure);
  EXPECT_THROW(c.filecopy(path("from"), path("no/dir/to")), std::ios_base::failure);
  EXPECT_THROW(c.filecopy(dir.path().string(), path("to")), std::ios_base::failure);
  // On Linux /dev/full opens normally but refuses writes as if the disk were full, which tests
  // failures after opening.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_THROW(c.filecopy(path("from"), "/dev/full"), std::ios_base::failure);
  }
}

// Copying a file onto itself, under its own name or another that leads to it,
// keeps its bytes and fails as the other failures do.
TEST_F(Files, FilecopyOntoItselfKeepsTheFileAndThrows) {
  put(path("data"), "precious");
  std::filesystem::create_symlink(path("data"), path("symlink"));
  std::filesystem::create_hard_link(path("data"), path("hardlink"));
  // Opening the target for writing would empty the source. Comparing names does not detect this,
  // since a link or a "." in the path gives the same file another name.
  const std::pair<std::string, std::string> cases[] = {
      {path("data"), path("data")},
      {path("data"), path("symlink")},
      {path("symlink"), path("data")},
      {path("hardlink"), path("data")},
      {path("data"), (dir.path() / "." / "data").string()},
  };
  for (const auto& [from, to] : cases) {
    EXPECT_THROW(c.filecopy(from, to), std::ios_base::failure) << from << " -> " << to;
    EXPECT_EQ(read_file(path("data")), "precious") << from << " -> " << to;
  }
}

}  // namespace
