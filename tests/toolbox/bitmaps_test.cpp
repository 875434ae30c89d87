/*
 * Checks the plain-text image writers by comparing their files with exact bytes and by letting
 * Netpbm read them, and checks the series plot by the pixels it sets. Every test writes into the
 * fixture's temporary directory and looks at the resulting files. The plot test compares (row,
 * column) lists, where row 0 is the top of the image.
 */
#include "tests/support/files.hpp"
#include "tests/support/run_program.hpp"
#include "toolbox/toolbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using test_support::read_file;
using test_support::TempDir;
using Bitmap = std::vector<std::vector<bool>>;
using Greymap = std::vector<std::vector<unsigned int>>;

// The (row, column) of every set pixel of a plain PBM file, in reading order;
// the header must give `width` and `height`.
std::vector<std::pair<int, int>> set_pixels(const std::string& pbm, int width, int height) {
  std::istringstream in(pbm);
  std::string magic;
  int w = -1, h = -1;
  in >> magic >> w >> h;
  EXPECT_EQ(magic, "P1");
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
  std::vector<std::pair<int, int>> pixels;
  for (int i = 0; i < w * h; ++i) {
    // Once the data run out, extraction leaves the -1 in place, so a short file fails the check
    // below instead of passing as blank pixels.
    int digit = -1;
    in >> digit;
    EXPECT_TRUE(digit == 0 || digit == 1) << "pixel " << i;
    if (digit == 1) {
      pixels.emplace_back(i / w, i % w);
    }
  }
  return pixels;
}

class Bitmaps : public ::testing::Test {
 protected:
  std::string path(const char* leaf) const { return (dir.path() / leaf).string(); }
  TempDir dir;
  C c;
};

TEST_F(Bitmaps, PbmoutWritesPlainPbmBytes) {
  // The first row sets the width: in the third case it is 2, so the row {true} is padded to 1 0
  // and {false, true, true} is cut to 0 1.
  const std::pair<Bitmap, const char*> cases[] = {
      {{{true}}, "P1\n1 1\n1 \n"},
      {{{true, false, true}, {false, false, true}}, "P1\n3 2\n1 0 1 \n0 0 1 \n"},
      {{{true, true}, {true}, {false, true, true}}, "P1\n2 3\n1 1 \n1 0 \n0 1 \n"},
      {{}, "P1\n0 0\n"},
  };
  for (const auto& [bitmap, expected] : cases) {
    c.pbmout(path("b.pbm").c_str(), &bitmap);
    EXPECT_EQ(read_file(path("b.pbm")), expected);
  }
}

TEST_F(Bitmaps, PgmoutWritesLowBytesOfEachValue) {
  // 256 leaves 0, 300 leaves 300 - 256 = 44 and 511 leaves 255.
  const std::pair<Greymap, const char*> cases[] = {
      {{{0, 256}}, "P2\n2 1\n255\n0 0 \n"},
      {{{300, 255, 7}, {511, 1}}, "P2\n3 2\n255\n44 255 7 \n255 1 0 \n"},
      {{}, "P2\n0 0\n255\n"},
  };
  for (const auto& [greymap, expected] : cases) {
    c.pgmout(path("g.pgm").c_str(), &greymap);
    EXPECT_EQ(read_file(path("g.pgm")), expected);
  }
}

TEST_F(Bitmaps, NetpbmReadsBothFormatsWithTheirSizes) {
  const Bitmap bitmap(3, {true, false, true, true, false, false, true});
  const Greymap greymap(4, {0, 128, 255, 256, 999});
  c.pbmout(path("b.pbm").c_str(), &bitmap);
  c.pgmout(path("g.pgm").c_str(), &greymap);
  // The command runs inside the directory because pnmfile prints the name it was given. It reports
  // width before height, so 3 rows of 7 come out as 7 by 3.
  const auto pbm = test_support::run_program("/usr/bin/pnmfile", {"b.pbm"}, dir.path());
  const auto pgm = test_support::run_program("/usr/bin/pnmfile", {"g.pgm"}, dir.path());
  EXPECT_EQ(pbm.status, 0);
  EXPECT_EQ(pbm.out, "b.pbm:\tPBM plain, 7 by 3\n");
  EXPECT_EQ(pgm.status, 0);
  EXPECT_EQ(pgm.out, "g.pgm:\tPGM plain, 5 by 4  maxval 255\n");
}

TEST_F(Bitmaps, SimplegraphPutsLargerValuesHigher) {
  using Pixels = std::vector<std::pair<int, int>>;
  struct Case {
    Series series;
    Pixels expected;
  };
  const double nan = std::nan("");
  // The expected columns are index * 9 / size rounded down, so the third of three values lands in
  // 2 * 9 / 3 = 6. The largest value goes to row 0 and the smallest to row 9, a constant series
  // stays on row 9, and a NaN sets no pixel but still uses up its index.
  const Case cases[] = {
      {{0, 1}, {{0, 4}, {9, 0}}},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
       {{0, 8}, {1, 7}, {2, 6}, {3, 5}, {4, 4}, {5, 3}, {6, 2}, {7, 1}, {8, 0}, {9, 0}}},
      {{2, 2, 2}, {{9, 0}, {9, 3}, {9, 6}}},
      {{5, nan, 3}, {{0, 0}, {9, 6}}},
      {{}, {}},
  };
  for (const Case& k : cases) {
    c.simplegraph(&k.series, 10, 10, path("graph"));
    EXPECT_EQ(set_pixels(read_file(path("graph.pbm")), 10, 10), k.expected) << k.series.size();
  }
}

TEST_F(Bitmaps, SimplegraphOfAZeroSizedImageWritesNoPixels) {
  const Series series{0, 1, 2};
  c.simplegraph(&series, 0, 2, path("narrow"));
  EXPECT_EQ(read_file(path("narrow.pbm")), "P1\n0 2\n\n\n");
  // With no rows there is no first row to take a width from, so the header says 0 0.
  c.simplegraph(&series, 3, 0, path("flat"));
  EXPECT_EQ(read_file(path("flat.pbm")), "P1\n0 0\n");
}

}  // namespace
