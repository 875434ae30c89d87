/*
 * Checks the saved picture of a recurrence matrix by writing it to a PNG file and reading the
 * pixels back. A true cell is black and a false one white. Cell (i, j) of an n-sided matrix lands
 * at x = i, y = n - 1 - j, counted from the top left. Each test works in its own temporary
 * directory, which is removed afterwards.
 */
#include "recurrence/picture.hpp"

#include <gtest/gtest.h>

#include <png++/png.hpp>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

class Picture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "rpcover-picture-XXXXXX").string();
    // mkdtemp replaces the X characters in the buffer itself, so the string must be writable and
    // holds the real path afterwards. A failure here keeps the test body from running.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the matrix and returns the picture read back.
  png::image<png::rgb_pixel> roundtrip(const RecurrenceMatrix& m) {
    const std::string path = (dir_ / "p.png").string();
    save_rec_png(&m, path);
    return png::image<png::rgb_pixel>(path);
  }

  static bool black(const png::rgb_pixel& p) { return p.red == 0 && p.green == 0 && p.blue == 0; }
  static bool white(const png::rgb_pixel& p) {
    return p.red == 255 && p.green == 255 && p.blue == 255;
  }

  fs::path dir_;
};

TEST_F(Picture, IdentityRunsFromBottomLeftToTopRight) {
  // The identity equals its transpose, so this fixes the vertical direction but cannot reveal
  // swapped axes; the next test does that.
  const auto image = roundtrip(RecurrenceMatrix::Identity(2, 2));
  ASSERT_EQ(image.get_width(), 2u);
  ASSERT_EQ(image.get_height(), 2u);
  // get_pixel(x, y) counts y from the top.
  EXPECT_TRUE(black(image.get_pixel(0, 1)));
  EXPECT_TRUE(black(image.get_pixel(1, 0)));
  EXPECT_TRUE(white(image.get_pixel(0, 0)));
  EXPECT_TRUE(white(image.get_pixel(1, 1)));
}

TEST_F(Picture, RowRunsAlongTheHorizontalAxis) {
  RecurrenceMatrix m = RecurrenceMatrix::Constant(2, 2, false);
  // One cell off the diagonal tells the axes apart: (1, 0) belongs at x = 1, y = 2 - 1 - 0 = 1,
  // and swapped axes would put it at (0, 0).
  m(1, 0) = true;
  const auto image = roundtrip(m);
  EXPECT_TRUE(black(image.get_pixel(1, 1)));  // bottom-right
  EXPECT_TRUE(white(image.get_pixel(0, 0)));
  EXPECT_TRUE(white(image.get_pixel(1, 0)));
  EXPECT_TRUE(white(image.get_pixel(0, 1)));
}

TEST_F(Picture, NonSquareMatrixIsRejectedWithoutAFile) {
  const RecurrenceMatrix m = RecurrenceMatrix::Constant(2, 3, true);
  const std::string path = (dir_ / "never.png").string();
  EXPECT_THROW(save_rec_png(&m, path), std::invalid_argument);
  // The shape has to be checked before the file is opened, or an empty file would remain.
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(Picture, UnwritablePathRaisesErrorNamingIt) {
  const RecurrenceMatrix m = RecurrenceMatrix::Identity(3, 3);
  // The directory "missing" is not created, so the file cannot be opened, even by root.
  const std::string path = (dir_ / "missing" / "p.png").string();
  try {
    save_rec_png(&m, path);
    // FAIL records the failure and returns without throwing, so the handler below does not catch
    // it.
    FAIL() << "no error raised";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
  }
}

}  // namespace
