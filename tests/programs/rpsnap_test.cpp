#include "tests/support/run_program.hpp"

#include <gtest/gtest.h>

#include <png++/png.hpp>

#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using test_support::run_program;
using test_support::TempDir;

const std::string program = std::string(RPCOVER_BIN_DIR) + "/.rpsnap";

// Reads the colour type and bit depth straight from the IHDR chunk.
std::pair<int, int> colour_type_and_depth(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char header[26] = {};
  in.read(header, sizeof header);
  return {static_cast<unsigned char>(header[25]), static_cast<unsigned char>(header[24])};
}

TEST(Rpsnap, PrintsTheRateAndDrawsTheMatchingPicture) {
  TempDir tmp;
  const fs::path work = tmp.path() / "work";
  fs::create_directory(work);
  const auto run = run_program(program, {"ignored", "arguments"}, work.string());
  ASSERT_EQ(run.status, 0) << run.out;
  ASSERT_FALSE(run.out.empty());
  EXPECT_EQ(run.out.back(), '\n');
  EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "more than one line: " << run.out;
  std::istringstream line(run.out);
  double rate = -1;
  line >> rate;
  ASSERT_FALSE(line.fail()) << run.out;
  EXPECT_GE(rate, 160.0 / 25600.0);
  EXPECT_LE(rate, 1.0);

  const fs::path picture = tmp.path() / "rec_ar.png";
  ASSERT_TRUE(fs::exists(picture));
  EXPECT_EQ(colour_type_and_depth(picture), std::make_pair(2, 8));
  png::image<png::rgb_pixel> image(picture.string());
  ASSERT_EQ(image.get_width(), 160u);
  ASSERT_EQ(image.get_height(), 160u);
  long black = 0;
  for (png::uint_32 x = 0; x < 160; ++x) {
    EXPECT_EQ(image.get_pixel(x, 159 - x).red, 0) << "diagonal at " << x;
    for (png::uint_32 y = 0; y < 160; ++y) {
      const png::rgb_pixel p = image.get_pixel(x, y);
      ASSERT_TRUE((p.red == 0 && p.green == 0 && p.blue == 0) ||
                  (p.red == 255 && p.green == 255 && p.blue == 255));
      black += p.red == 0;
      // Cell (i, j) sits at column i, row 159 - j: symmetry swaps the two.
      ASSERT_EQ(p.red, image.get_pixel(159 - y, 159 - x).red);
    }
  }
  std::ostringstream expected;
  expected << std::setprecision(10) << static_cast<double>(black) / 160.0 / 160.0 << "\n";
  EXPECT_EQ(run.out, expected.str());
}

TEST(Rpsnap, ReportsAnUnwritablePictureAfterTheRate) {
  TempDir tmp;
  const fs::path parent = tmp.path() / "gone";
  const fs::path work = parent / "work";
  fs::create_directories(work);
  // The program starts inside a directory whose parent no longer exists, which
  // stops root as well as anyone else.
  const auto run = run_program(program, {}, work.string(), [&] {
    fs::remove(work);
    fs::remove(parent);
  });
  EXPECT_EQ(run.status, 255);
  const auto first_end = run.out.find('\n');
  ASSERT_NE(first_end, std::string::npos) << run.out;
  const double rate = std::stod(run.out.substr(0, first_end));
  EXPECT_GT(rate, 0.0);
  const std::string second = run.out.substr(first_end + 1);
  EXPECT_NE(second.find("../rec_ar.png"), std::string::npos) << second;
  EXPECT_NE(second.find("No such file or directory"), std::string::npos) << second;
  EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 1) << second;
}

// A picture that cannot be written is reported by its path and the system's
// reason.
TEST(Rpsnap, NamesThePathAndTheReasonOfAFailedWrite) {
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full";
  }
  TempDir tmp;
  const fs::path work = tmp.path() / "work";
  fs::create_directory(work);
  fs::create_symlink("/dev/full", tmp.path() / "rec_ar.png");
  const auto run = run_program(program, {}, work.string());
  EXPECT_EQ(run.status, 255);
  const auto first_end = run.out.find('\n');
  ASSERT_NE(first_end, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(first_end + 1), "Write error: ../rec_ar.png: No space left on device\n");
}

// Standard output is a pipe whose reader has gone, as in ".rpsnap | true": the
// rate is lost silently and the picture is still written.
TEST(Rpsnap, DrawsThePictureWhenTheReaderOfItsOutputIsGone) {
  TempDir tmp;
  const fs::path work = tmp.path() / "work";
  fs::create_directory(work);
  const auto run = run_program(program, {}, work.string(), [] {
    std::signal(SIGPIPE, SIG_DFL);
    int fds[2];
    if (pipe(fds) == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
    }
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  ASSERT_TRUE(fs::exists(tmp.path() / "rec_ar.png"));
  const png::image<png::rgb_pixel> image((tmp.path() / "rec_ar.png").string());
  EXPECT_EQ(image.get_width(), 160u);
}

}  // namespace
