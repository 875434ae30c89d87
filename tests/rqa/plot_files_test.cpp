#include "rqa/plot_files.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using rpcover::BitMatrix;
using namespace std::string_literals;

// A matrix of cells as the tests write it, row by row.
struct Cells {
  std::size_t rows = 0, cols = 0;
  std::vector<char> v;
  bool at(std::size_t i, std::size_t j) const { return v[i * cols + j] != 0; }
};

Cells random_cells(std::size_t rows, std::size_t cols, std::mt19937& engine) {
  Cells c{rows, cols, std::vector<char>(rows * cols)};
  std::bernoulli_distribution cell(0.4);
  for (char& x : c.v) x = cell(engine) ? 1 : 0;
  return c;
}

void expect_cells(const BitMatrix& got, const Cells& want) {
  ASSERT_EQ(got.rows, want.rows);
  ASSERT_EQ(got.cols, want.cols);
  ASSERT_EQ(got.words.size(), got.rows * got.stride());
  for (std::size_t i = 0; i < want.rows; ++i) {
    for (std::size_t j = 0; j < want.cols; ++j)
      ASSERT_EQ(got.at(i, j), want.at(i, j)) << i << "," << j;
    // Bits past the last column stay clear.
    if (want.cols % 64) {
      EXPECT_EQ(got.words[(i + 1) * got.stride() - 1] >> (want.cols % 64), 0u);
    }
  }
}

rpcover::PlotFile read(const std::string& bytes) {
  std::istringstream in(bytes);
  return rpcover::read_plot(in, bytes.size());
}

// An .npy file as the format describes it: magic, version, little-endian header length, the
// header padded with spaces to a multiple of 64 and ended by a newline, then the data.
std::string npy(const std::string& descr, bool fortran, const std::string& shape,
                const std::string& data, int major = 1) {
  std::string header = "{'descr': '" + descr +
                       "', 'fortran_order': " + (fortran ? "True" : "False") +
                       ", 'shape': " + shape + ", }";
  const std::size_t prelude = major == 1 ? 10 : 12;
  while ((prelude + header.size() + 1) % 64 != 0) header += ' ';
  header += '\n';
  std::string out = "\x93NUMPY";
  out += static_cast<char>(major);
  out += '\0';
  const std::size_t length_bytes = major == 1 ? 2 : 4;
  for (std::size_t k = 0; k < length_bytes; ++k)
    out += static_cast<char>((header.size() >> (8 * k)) & 0xff);
  return out + header + data;
}

// The elements of `c` as `size`-byte integers, in C or Fortran order, either byte order.
std::string npy_data(const Cells& c, std::size_t size, bool big, bool fortran) {
  std::string out;
  const std::size_t outer = fortran ? c.cols : c.rows, inner = fortran ? c.rows : c.cols;
  for (std::size_t a = 0; a < outer; ++a) {
    for (std::size_t b = 0; b < inner; ++b) {
      const char v = fortran ? c.at(b, a) : c.at(a, b);
      for (std::size_t k = 0; k < size; ++k) out += (k == (big ? size - 1 : 0)) ? v : '\0';
    }
  }
  return out;
}

std::string shape(const Cells& c) {
  std::string out = "(";
  out += std::to_string(c.rows);
  out += ", ";
  out += std::to_string(c.cols);
  out += ')';
  return out;
}

// Returns `s` with its bytes from `at` on overwritten by `with`.
std::string patched(std::string s, std::size_t at, std::string_view with) {
  for (std::size_t k = 0; k < with.size(); ++k) s[at + k] = with[k];
  return s;
}

// Every dtype, both orders and all three versions read back the matrix, over the word edges.
TEST(PlotFiles, NpyReadsEveryLayout) {
  std::mt19937 engine(22);
  struct Dtype {
    const char* descr;
    std::size_t size;
    bool big;
  };
  const Dtype dtypes[] = {{"|b1", 1, false}, {"|u1", 1, false}, {"|i1", 1, false},
                          {"<i2", 2, false}, {">u2", 2, true},  {"<i4", 4, false},
                          {">i4", 4, true},  {"<i8", 8, false}, {">u8", 8, true}};
  for (const auto& [rows, cols] :
       {std::pair<std::size_t, std::size_t>{1, 1}, {3u, 5u}, {64u, 64u}, {65u, 130u}}) {
    const Cells c = random_cells(rows, cols, engine);
    for (const Dtype& d : dtypes) {
      for (bool fortran : {false, true}) {
        for (int major : {1, 2, 3}) {
          const rpcover::PlotFile got =
              read(npy(d.descr, fortran, shape(c), npy_data(c, d.size, d.big, fortran), major));
          EXPECT_EQ(got.format, rpcover::PlotFileFormat::npy);
          expect_cells(got.plot, c);
        }
      }
    }
  }
}

// A PBM of `c`: plain with one pixel a character (rows on lines of their own), or raw with the
// leftmost pixel in a byte's high bit.
std::string pbm(const Cells& c, bool raw) {
  std::string out = std::string(raw ? "P4" : "P1") + "\n# made by hand\n" + std::to_string(c.cols) +
                    " " + std::to_string(c.rows) + "\n";
  for (std::size_t i = 0; i < c.rows; ++i) {
    if (!raw) {
      for (std::size_t j = 0; j < c.cols; ++j) out += c.at(i, j) ? '1' : '0';
      out += '\n';
      continue;
    }
    for (std::size_t j0 = 0; j0 < c.cols; j0 += 8) {
      unsigned byte = 0;
      for (std::size_t b = 0; b < 8 && j0 + b < c.cols; ++b)
        byte |= unsigned{c.at(i, j0 + b)} << (7 - b);
      out += static_cast<char>(byte);
    }
  }
  return out;
}

TEST(PlotFiles, PbmReadsPlainAndRaw) {
  // A hand-written asymmetric fixture: row i is the i-th line from the top, pixels separated,
  // run together and broken by a comment.
  const rpcover::PlotFile fixed = read("P1\n# a comment\n3 2\n1 0 0\n01# in the raster\n1\n");
  EXPECT_EQ(fixed.format, rpcover::PlotFileFormat::pbm);
  expect_cells(fixed.plot, {2, 3, {1, 0, 0, 0, 1, 1}});
  // The same as raw: 100xxxxx, 011xxxxx (the padding bits set, to be ignored).
  expect_cells(read("P4 3 2\n\x9f\x7f").plot, {2, 3, {1, 0, 0, 0, 1, 1}});
  std::mt19937 engine(4);
  for (const auto& [rows, cols] :
       {std::pair<std::size_t, std::size_t>{1, 1}, {7u, 9u}, {64u, 64u}, {70u, 129u}}) {
    const Cells c = random_cells(rows, cols, engine);
    for (bool raw : {false, true}) expect_cells(read(pbm(c, raw)).plot, c);
  }
}

// Each bad file gives one line naming what is wrong, before anything large is allocated.
TEST(PlotFiles, RefusesBadFiles) {
  const std::string ok = npy_data({2, 2, {1, 0, 0, 1}}, 1, false, false);
  const struct {
    std::string bytes;
    const char* words;
  } cases[] = {
      {"", "not an .npy file or a PBM"},
      {"hello", "not an .npy file or a PBM"},
      {"\x93NUMPX\x01", "magic"},
      {patched(npy("|b1", false, "(2, 2)", ok), 6, "\x04"), "version 4.0"},
      {npy("|b1", false, "(2, 2)", ok).substr(0, 20), "ends within its header"},
      {npy("|O", false, "(2, 2)", ok), "object array"},
      {npy("<f8", false, "(2, 2)", ok), "not bool or integer"},
      {npy("|b1", false, "(4,)", ok), "2-D"},
      {npy("|b1", false, "(2, 2, 1)", ok), "2-D"},
      {npy("|b1", false, "(2, 2)", ok.substr(0, 3)), "truncated"},
      {npy("|b1", false, "(2, 2)", ok + "x"), "the file holds 5"},
      {npy("|b1", false, "(4294967296, 4294967295)", ok), "needs 18446744069414584320 bytes"},
      {npy("|b1", false, "(4294967296, 4294967296)", ok), "too large"},
      {npy("|b1", false, "(4294967296, 4294967297)", ok), "too large"},
      {npy("|b1", false, "(99999999999999999999, 1)", ok), "too large"},
      {npy("|u1", false, "(2, 2)", std::string("\x00\x02\x00\x01", 4)), "element [0, 1]"},
      {npy("|b1", false, "(2, 9)", std::string(9, '\1') + std::string("\0\0\0\xff\0\0\0\0\0", 9)),
       "element [1, 3]"},
      {npy("<i2", true, "(1, 2)", std::string("\x00\x00\x00\x01", 4)), "element [0, 1]"},
      {"\x93NUMPY\x01\x00\x10\x00{'descr': '|b1'}"s, "lacks"},
      {"\x93NUMPY\x01\x00\x20\x00[('a', '|b1')]                 \n"s, "expected '{'"},
      {patched(npy("|b1", false, "(2, 2)", ok), 12, "x"), "unknown key"},
      {patched(npy("|b1", false, "(2, 2)", ok), 12, "\n"), "unknown key '\\x0aescr'"},
      {"\x93NUMPY\x01\x00\x32\x00{'descr': [('a', '<i4')], 'fortran_order': False}\n"s,
       "structured"},
      {"P2 2 2\n", "P1 or P4"},
      {"P40 2\n", "no white space after its magic"},
      {"P1\n2\n", "no height"},
      {"P1 2 2\n101", "truncated"},
      {"P1 2 2\n1 0 1 #\n\n\n\n", "ends early"},
      {"P1 2 2\n1 0 2 1\n", "pixel [1, 0] is '2'"},
      {"P1 1 1\n1 1\n", "after the last pixel"},
      {"P4 9 2\n\x01\x02\x03", "needs 4 bytes"},
      {"P4 2 1\n\x01\x02", "after the last pixel"},
      {"P4 99999999999 99\n", "too large"},
      {"P4 4294967295 4294967295\n", "truncated"},
  };
  for (const auto& c : cases) {
    try {
      read(c.bytes);
      ADD_FAILURE() << "read: " << c.words;
    } catch (const std::invalid_argument& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.words), std::string::npos) << message << " / " << c.words;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

// A file is named in its messages; a missing one is refused the same way.
TEST(PlotFiles, FileMessagesNameTheFile) {
  try {
    rpcover::read_plot_file("/nonexistent/plot.npy");
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()).rfind("/nonexistent/plot.npy: ", 0), 0u) << e.what();
  }
}

// A stream that gives `head`, then `filler` over and over (forever, unless `filler` is empty),
// counting the bytes it has given.
class EndlessStream : public std::streambuf {
 public:
  EndlessStream(std::string head, std::string filler)
      : head_(std::move(head)), filler_(std::move(filler)) {}
  std::uint64_t given() const { return given_; }

 protected:
  int_type underflow() override {
    buffer_.clear();
    while (buffer_.size() < 4096 && (at_ < head_.size() || !filler_.empty())) {
      buffer_ +=
          at_ < head_.size() ? head_[at_++] : filler_[(at_++ - head_.size()) % filler_.size()];
    }
    if (buffer_.empty()) return traits_type::eof();
    given_ += buffer_.size();
    setg(buffer_.data(), buffer_.data(), buffer_.data() + buffer_.size());
    return traits_type::to_int_type(buffer_[0]);
  }

 private:
  std::string head_, filler_, buffer_;
  std::size_t at_ = 0;
  std::uint64_t given_ = 0;
};

// A stream of unknown length reads as a file does, and what would not fit its budget (a huge
// shape, data past what the header announces, an endless stream) is refused with one line,
// having taken little more of the stream than the budget.
TEST(PlotFiles, StreamsAreReadWithinTheirBudget) {
  constexpr std::uint64_t kMost = 1 << 16;
  std::mt19937 engine(31);
  const Cells c = random_cells(70, 129, engine);
  for (const std::string& bytes :
       {npy("|b1", false, shape(c), npy_data(c, 1, false, false)),
        npy("<i2", true, shape(c), npy_data(c, 2, false, true)), pbm(c, false), pbm(c, true)}) {
    EndlessStream endless(bytes, "");
    std::istream in(&endless);
    expect_cells(rpcover::read_plot_stream(in, kMost).plot, c);
  }
  const std::string ok = npy_data({2, 2, {1, 0, 0, 1}}, 1, false, false);
  const struct {
    std::string head, filler;
    const char* words;
  } cases[] = {
      {npy("|b1", false, "(100000, 100000)", "\1\0"), "",
       "the shape 100000 x 100000 needs 10000000000 bytes of data, more than the 65536 bytes of a "
       "stream held in memory: read it from a file"},
      {npy("|b1", false, "(100000, 100000)", ""), "\0"s, "more than the 65536 bytes"},
      {"P4 4000000000 4000000000\n\x01\x02", "", "bitmap needs 2000000000000000000 bytes"},
      {npy("|b1", false, "(2, 2)", ok), "\0"s,
       "the shape 2 x 2 needs 4 bytes of data, the stream holds more"},
      {npy("|b1", false, "(2, 2)", ok + "x"), "", "the stream holds more"},
      {"P1 2 2\n1 0 0 1", " ", "the stream goes on past the 65536 bytes"},
      {"", "y\n", "not an .npy file or a PBM bitmap"},
      {npy("|b1", false, "(2, 2)", ok.substr(0, 3)), "", "truncated"},
      {"P1 2 2\n1 0 2 1\n", "", "pixel [1, 0] is '2'"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.words);
    EndlessStream endless(k.head, k.filler);
    std::istream in(&endless);
    try {
      rpcover::read_plot_stream(in, kMost);
      ADD_FAILURE() << "read";
    } catch (const std::invalid_argument& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(k.words), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
    EXPECT_LE(endless.given(), kMost + 4096);
  }
}

// Rows packed 8 cells a byte, little bit order, over byte and word edges, the padding ignored.
TEST(PlotFiles, BitMatrixFromBytes) {
  std::mt19937 engine(9);
  for (const auto& [rows, cols] :
       {std::pair<std::size_t, std::size_t>{1, 1}, {3u, 8u}, {5u, 63u}, {4u, 64u}, {3u, 200u}}) {
    const Cells c = random_cells(rows, cols, engine);
    const std::size_t row_bytes = (cols + 7) / 8;
    std::vector<std::uint8_t> bytes(rows * row_bytes, 0);
    for (std::size_t i = 0; i < rows; ++i) {
      for (std::size_t j = 0; j < cols; ++j)
        bytes[i * row_bytes + j / 8] |= static_cast<std::uint8_t>(c.at(i, j) << (j % 8));
      if (cols % 8) bytes[(i + 1) * row_bytes - 1] |= static_cast<std::uint8_t>(0xff << (cols % 8));
    }
    expect_cells(rpcover::bit_matrix_from_bytes(rows, cols, bytes.data()), c);
  }
}

}  // namespace
