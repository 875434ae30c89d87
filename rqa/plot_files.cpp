#include "rqa/plot_files.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rpcover {

namespace {

[[noreturn]] void refuse(const std::string& message) { throw std::invalid_argument(message); }

// Returns text of the file for a message: printable ASCII as it is, other bytes as \xHH, cut
// after 40 characters, so that a message stays one readable line.
std::string echoed(std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char ch : text.substr(0, 40)) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7f) {
      out += ch;
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (text.size() > 40) out += "...";
  return out;
}

// Returns a * b, or nothing when it overflows 64 bits.
std::optional<std::uint64_t> product(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::nullopt;
  return a * b;
}

// Returns the empty matrix of the shape; the shape's bytes have been checked against the data.
BitMatrix empty_matrix(std::uint64_t rows, std::uint64_t cols) {
  BitMatrix plot{static_cast<std::size_t>(rows), static_cast<std::size_t>(cols), {}};
  plot.words.assign(plot.rows * plot.stride(), 0);
  return plot;
}

void set(BitMatrix& plot, std::size_t i, std::size_t j) {
  plot.words[i * plot.stride() + j / 64] |= std::uint64_t{1} << (j % 64);
}

// The bytes of a stream read in chunks, counted against the size the caller gave.
class ByteReader {
 public:
  ByteReader(std::istream& in, std::uint64_t size) : in_(in), left_(size) {}

  // Returns the bytes not yet taken.
  std::uint64_t left() const { return left_ + (end_ - next_); }

  // Returns the next byte, or -1 at the end.
  int get() {
    if (next_ == end_ && !refill()) return -1;
    return static_cast<unsigned char>(buffer_[next_++]);
  }
  int peek() {
    if (next_ == end_ && !refill()) return -1;
    return static_cast<unsigned char>(buffer_[next_]);
  }

  // Returns up to `count` next bytes (fewer only at the end) as a view valid until the next
  // call.
  std::string_view take(std::size_t count) {
    if (next_ == end_ && count != 0 && !refill()) refuse("the file ends early");
    const std::size_t n = std::min(count, end_ - next_);
    const std::string_view out(buffer_.data() + next_, n);
    next_ += n;
    return out;
  }

 private:
  bool refill() {
    if (left_ == 0) return false;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left_, kChunk));
    buffer_.resize(kChunk);
    in_.read(buffer_.data(), static_cast<std::streamsize>(want));
    const auto got = static_cast<std::size_t>(in_.gcount());
    if (got != want) refuse("the file ends early (it could not be read to its end)");
    left_ -= got;
    next_ = 0;
    end_ = got;
    return true;
  }

  static constexpr std::size_t kChunk = std::size_t{1} << 16;
  std::istream& in_;
  std::uint64_t left_;
  std::string buffer_;
  std::size_t next_ = 0, end_ = 0;
};

// ---- .npy ----

// The parts of an .npy header a plot needs.
struct NpyHeader {
  std::string descr;
  bool fortran = false;
  std::vector<std::uint64_t> shape;
};

// A parser of the Python literal dict of an .npy header.
class HeaderParser {
 public:
  explicit HeaderParser(std::string_view text) : text_(text) {}

  NpyHeader parse() {
    NpyHeader header;
    bool descr = false, order = false, shape = false;
    expect('{');
    while (!at('}')) {
      const std::string key = string();
      expect(':');
      if (key == "descr") {
        if (at('[')) refuse("a structured array (its dtype is a list of fields) is not a plot");
        header.descr = string();
        descr = true;
      } else if (key == "fortran_order") {
        header.fortran = boolean();
        order = true;
      } else if (key == "shape") {
        header.shape = tuple();
        shape = true;
      } else {
        refuse("unknown key '" + echoed(key) + "' in the .npy header");
      }
      if (!at('}')) expect(',');
    }
    expect('}');
    skip_space();
    if (pos_ != text_.size()) refuse("malformed .npy header: text after the dictionary");
    if (!descr || !order || !shape) {
      refuse("malformed .npy header: it lacks descr, fortran_order or shape");
    }
    return header;
  }

 private:
  void skip_space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' ||
                                   text_[pos_] == '\t' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }
  bool at(char c) {
    skip_space();
    return pos_ < text_.size() && text_[pos_] == c;
  }
  void expect(char c) {
    if (!at(c)) refuse(std::string("malformed .npy header: expected '") + c + "'");
    ++pos_;
  }
  std::string string() {
    skip_space();
    if (pos_ >= text_.size() || (text_[pos_] != '\'' && text_[pos_] != '"')) {
      refuse("malformed .npy header: expected a quoted name");
    }
    const char quote = text_[pos_++];
    const std::size_t end = text_.find(quote, pos_);
    if (end == std::string_view::npos) refuse("malformed .npy header: unterminated string");
    std::string out(text_.substr(pos_, end - pos_));
    pos_ = end + 1;
    return out;
  }
  bool boolean() {
    skip_space();
    for (const auto& [word, value] : {std::pair{"True", true}, std::pair{"False", false}}) {
      const std::string_view w(word);
      if (text_.substr(pos_, w.size()) == w) {
        pos_ += w.size();
        return value;
      }
    }
    refuse("malformed .npy header: fortran_order is not True or False");
  }
  std::uint64_t integer() {
    skip_space();
    if (pos_ >= text_.size() || text_[pos_] < '0' || text_[pos_] > '9') {
      refuse("malformed .npy header: the shape holds something other than sizes");
    }
    std::uint64_t value = 0;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      const auto digit = static_cast<std::uint64_t>(text_[pos_++] - '0');
      if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
        refuse("the shape holds a size too large for this machine");
      }
      value = value * 10 + digit;
    }
    if (at('L')) ++pos_;  // Python 2's long integers
    return value;
  }
  std::vector<std::uint64_t> tuple() {
    expect('(');
    std::vector<std::uint64_t> out;
    while (!at(')')) {
      out.push_back(integer());
      if (!at(')')) expect(',');
    }
    expect(')');
    return out;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// The element type of the array: its size in bytes and whether its bytes come high first.
struct Element {
  std::size_t size = 1;
  bool big_endian = false;
};

// Returns the element of a descr string ('|b1', '<i8', '>u2', ...), refusing what cannot hold
// a plot.
Element element_of(const std::string& descr) {
  if (descr.size() < 2) refuse("the dtype '" + echoed(descr) + "' is not bool or integer");
  const std::string shown_descr = echoed(descr);
  const char order = descr[0];
  const char kind = descr[1];
  const std::string size = descr.substr(2);
  if (kind == 'O')
    refuse("an object array (dtype '" + shown_descr + "') is not read: save a bool array");
  if (order != '<' && order != '>' && order != '|' && order != '=') {
    refuse("the dtype '" + shown_descr + "' has no byte order");
  }
  Element element;
  element.big_endian = order == '>' || (order == '=' && std::endian::native == std::endian::big);
  if (kind == 'b' && size == "1") return element;
  if ((kind == 'i' || kind == 'u') && (size == "1" || size == "2" || size == "4" || size == "8")) {
    element.size = static_cast<std::size_t>(size[0] - '0');
    return element;
  }
  refuse("the dtype '" + shown_descr + "' is not bool or integer: save the plot as bool or 0/1");
}

// Returns the header of an .npy file after its magic, version and header length, and moves
// past it.
NpyHeader npy_header(ByteReader& bytes) {
  constexpr std::string_view kMagic = "\x93NUMPY";
  std::string prelude;
  for (std::size_t k = 0; k < kMagic.size() + 2; ++k) {
    const int c = bytes.get();
    if (c < 0) refuse("not an .npy file: it ends within its magic string");
    prelude += static_cast<char>(c);
  }
  if (std::string_view(prelude).substr(0, kMagic.size()) != kMagic) {
    refuse("not an .npy file (no \\x93NUMPY magic string)");
  }
  const int major = static_cast<unsigned char>(prelude[6]);
  const int minor = static_cast<unsigned char>(prelude[7]);
  if ((major != 1 && major != 2 && major != 3) || minor != 0) {
    refuse("the .npy format version " + std::to_string(major) + "." + std::to_string(minor) +
           " is not read (1.0, 2.0 and 3.0 are)");
  }
  const int length_bytes = major == 1 ? 2 : 4;
  std::uint64_t length = 0;
  for (int k = 0; k < length_bytes; ++k) {
    const int c = bytes.get();
    if (c < 0) refuse("the .npy file ends within its header length");
    length |= static_cast<std::uint64_t>(c) << (8 * k);
  }
  constexpr std::uint64_t kLongestHeader = std::uint64_t{1} << 20;
  if (length > kLongestHeader) {
    refuse("the .npy header of " + std::to_string(length) + " bytes is too long for a plot's");
  }
  if (length > bytes.left()) refuse("the .npy file ends within its header");
  std::string text;
  while (text.size() < length) {
    const std::string_view part = bytes.take(static_cast<std::size_t>(length) - text.size());
    text += part;
  }
  return HeaderParser(text).parse();
}

// Returns the bytes the shape needs with elements of `size` bytes, refusing one too large.
std::uint64_t data_bytes(std::uint64_t rows, std::uint64_t cols, std::size_t size) {
  const auto cells = product(rows, cols);
  const auto total = cells ? product(*cells, size) : std::nullopt;
  if (!total || rows > std::numeric_limits<std::size_t>::max() / 64 ||
      cols > std::numeric_limits<std::size_t>::max() / 64) {
    refuse("the shape " + std::to_string(rows) + " x " + std::to_string(cols) +
           " is too large for this machine");
  }
  return *total;
}

// Returns "[i, j]".
std::string cell_name(std::size_t i, std::size_t j) {
  std::string out = "[";
  out += std::to_string(i);
  out += ", ";
  out += std::to_string(j);
  out += ']';
  return out;
}

// Fills the rows of `plot` from rows of one byte a cell, each 0 or 1, as the common .npy file
// (bool or 8-bit integers in C order) holds them: eight cells at once.
void read_byte_rows(ByteReader& bytes, BitMatrix& plot) {
  constexpr std::uint64_t kLowBits = 0x0101010101010101;
  // Multiplying eight bytes of 0 or 1 by this gathers byte k's bit into bit 56 + k, every
  // partial product on a bit of its own (no carries).
  constexpr std::uint64_t kGather = 0x0102040810204080;
  std::string row;
  const std::size_t stride = plot.stride();
  for (std::size_t i = 0; i < plot.rows; ++i) {
    row.clear();
    while (row.size() < plot.cols) row += bytes.take(plot.cols - row.size());
    std::uint64_t* words = plot.words.data() + i * stride;
    std::size_t j = 0;
    for (; j + 8 <= plot.cols; j += 8) {
      std::uint64_t eight = 0;
      for (std::size_t b = 0; b < 8; ++b) {
        eight |= std::uint64_t{static_cast<unsigned char>(row[j + b])} << (8 * b);
      }
      if ((eight & ~kLowBits) != 0) break;  // the cell-by-cell loop below names the cell
      words[j / 64] |= ((eight * kGather) >> 56) << (j % 64);
    }
    for (; j < plot.cols; ++j) {
      const auto value = static_cast<unsigned char>(row[j]);
      if (value > 1) refuse("element " + cell_name(i, j) + " is neither 0 nor 1");
      if (value) set(plot, i, j);
    }
  }
}

}  // namespace

const char* format_name(PlotFileFormat format) {
  return format == PlotFileFormat::npy ? "npy" : "pbm";
}

namespace {

// What the header of a plot's file announces: the shape, its name in messages and the bytes of
// data it needs (exactly, or at the least for a plain bitmap).
struct Layout {
  std::uint64_t rows = 0, cols = 0;
  std::uint64_t need = 0;
  bool exact = true;
  std::string shape;  // "the shape R x C" or "the W x H bitmap"
};

// The layout of an .npy file, its header read and checked.
struct NpyLayout {
  NpyHeader header;
  Element element;
  Layout layout;
};

// Returns the layout of the .npy file next in `bytes`, moving past its header. Throws as
// read_npy_plot does for what the header says.
NpyLayout npy_layout(ByteReader& bytes) {
  NpyLayout npy;
  npy.header = npy_header(bytes);
  npy.element = element_of(npy.header.descr);
  if (npy.header.shape.size() != 2) {
    refuse("a plot is a 2-D array, this one is " + std::to_string(npy.header.shape.size()) + "-D");
  }
  Layout& layout = npy.layout;
  layout.rows = npy.header.shape[0];
  layout.cols = npy.header.shape[1];
  layout.need = data_bytes(layout.rows, layout.cols, npy.element.size);
  layout.shape = "the shape " + std::to_string(layout.rows) + " x " + std::to_string(layout.cols);
  return npy;
}

// Returns the matrix of an .npy file as read_npy_plot does; `holder` names what holds the
// bytes in messages ("the file", "the stream").
BitMatrix npy_plot(std::istream& in, std::uint64_t size, const std::string& holder) {
  ByteReader bytes(in, size);
  const auto [header, element, layout] = npy_layout(bytes);
  const std::uint64_t rows = layout.rows, cols = layout.cols, need = layout.need;
  if (bytes.left() != need) {
    refuse("the shape " + std::to_string(rows) + " x " + std::to_string(cols) + " needs " +
           std::to_string(need) + " bytes of data, " + holder + " holds " +
           std::to_string(bytes.left()) + (bytes.left() < need ? " (truncated)" : ""));
  }
  BitMatrix plot = empty_matrix(rows, cols);
  if (element.size == 1 && !header.fortran) {
    read_byte_rows(bytes, plot);
    return plot;
  }
  // The elements in file order: along the rows (C order) or down the columns (Fortran).
  const std::size_t inner = header.fortran ? plot.rows : plot.cols;
  std::size_t outer_index = 0, inner_index = 0;
  std::array<unsigned char, 8> element_bytes{};
  std::size_t have = 0;
  const std::size_t low = element.big_endian ? element.size - 1 : 0;
  for (std::uint64_t left = need; left != 0;) {
    const std::string_view chunk =
        bytes.take(static_cast<std::size_t>(std::min<std::uint64_t>(left, std::size_t{1} << 20)));
    left -= chunk.size();
    for (const char c : chunk) {
      element_bytes[have++] = static_cast<unsigned char>(c);
      if (have < element.size) continue;
      have = 0;
      bool high = false;
      for (std::size_t b = 0; b < element.size; ++b) high |= b != low && element_bytes[b] != 0;
      const std::size_t i = header.fortran ? inner_index : outer_index;
      const std::size_t j = header.fortran ? outer_index : inner_index;
      if (high || element_bytes[low] > 1) {
        refuse("element " + cell_name(i, j) + " is neither 0 nor 1");
      }
      if (element_bytes[low]) set(plot, i, j);
      if (++inner_index == inner) {
        inner_index = 0;
        ++outer_index;
      }
    }
  }
  return plot;
}

// ---- PBM ----

bool space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Moves past white space and comments.
void skip_space_and_comments(ByteReader& bytes) {
  for (int c = bytes.peek(); c >= 0; c = bytes.peek()) {
    if (c == '#') {
      while (c >= 0 && c != '\n' && c != '\r') c = bytes.get();
    } else if (space(c)) {
      bytes.get();
    } else {
      return;
    }
  }
}

// Returns the decimal number next in the header (its width or height).
std::uint64_t header_number(ByteReader& bytes, const char* what) {
  skip_space_and_comments(bytes);
  int c = bytes.peek();
  if (c < '0' || c > '9') refuse(std::string("malformed PBM header: no ") + what);
  std::uint64_t value = 0;
  for (; c >= '0' && c <= '9'; c = bytes.peek()) {
    bytes.get();
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (std::numeric_limits<std::uint32_t>::max() - digit) / 10) {
      refuse(std::string("the PBM ") + what + " is too large");
    }
    value = value * 10 + digit;
  }
  return value;
}

// Returns a byte as text for a message: the character itself when printable, else \xHH.
std::string shown(int c) {
  if (c > 0x20 && c < 0x7f) return std::string("'") + static_cast<char>(c) + "'";
  constexpr char kHex[] = "0123456789abcdef";
  return std::string("\\x") + kHex[(c >> 4) & 15] + kHex[c & 15];
}

// Refuses anything but white space (and, in a plain file, comments) after the raster.
void check_rest(ByteReader& bytes, bool comments) {
  for (int c = bytes.get(); c >= 0; c = bytes.get()) {
    if (comments && c == '#') {
      while (c >= 0 && c != '\n' && c != '\r') c = bytes.get();
      continue;
    }
    if (!space(c)) refuse("more data after the last pixel (" + shown(c) + ")");
  }
}

void read_plain_raster(ByteReader& bytes, BitMatrix& plot) {
  for (std::size_t i = 0; i < plot.rows; ++i) {
    for (std::size_t j = 0; j < plot.cols; ++j) {
      skip_space_and_comments(bytes);
      const int c = bytes.get();
      if (c < 0) refuse("the PBM raster ends early, at pixel " + cell_name(i, j));
      if (c != '0' && c != '1') {
        refuse("pixel " + cell_name(i, j) + " is " + shown(c) + ", not 0 or 1");
      }
      if (c == '1') set(plot, i, j);
    }
  }
  check_rest(bytes, true);
}

void read_raw_raster(ByteReader& bytes, BitMatrix& plot) {
  static const std::array<std::uint8_t, 256> reversed = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned v = 0; v < 256; ++v) {
      unsigned r = 0;
      for (unsigned b = 0; b < 8; ++b) r |= ((v >> b) & 1u) << (7 - b);
      table[v] = static_cast<std::uint8_t>(r);
    }
    return table;
  }();
  const std::size_t row_bytes = (plot.cols + 7) / 8;
  const std::size_t stride = plot.stride();
  for (std::size_t i = 0; i < plot.rows; ++i) {
    std::uint64_t* words = plot.words.data() + i * stride;
    for (std::size_t b = 0; b < row_bytes;) {
      // The leftmost pixel is a byte's highest bit.
      for (const char c : bytes.take(row_bytes - b)) {
        words[b / 8] |= std::uint64_t{reversed[static_cast<unsigned char>(c)]} << (8 * (b % 8));
        ++b;
      }
    }
    if (plot.cols % 64 != 0) words[stride - 1] &= (std::uint64_t{1} << (plot.cols % 64)) - 1;
  }
  check_rest(bytes, false);
}

// Returns the layout of the PBM bitmap next in `bytes`, moving past its header; `plain` tells
// P1 from P4. Throws as read_pbm_plot does for what the header says.
Layout pbm_layout(ByteReader& bytes, bool& plain) {
  const int p = bytes.get();
  const int kind = bytes.get();
  if (p != 'P' || (kind != '1' && kind != '4')) refuse("not a PBM bitmap (no P1 or P4 magic)");
  const int after = bytes.peek();
  if (!space(after) && after != '#') refuse("malformed PBM header: no white space after its magic");
  Layout layout;
  layout.cols = header_number(bytes, "width");
  layout.rows = header_number(bytes, "height");
  if (!space(bytes.get())) refuse("malformed PBM header: no white space after the height");
  plain = kind == '1';
  // A plain pixel takes at least one byte, a raw row ceil(width / 8).
  layout.need = plain ? data_bytes(layout.rows, layout.cols, 1)
                      : data_bytes(layout.rows, (layout.cols + 7) / 8, 1);
  layout.exact = false;  // white space may follow the raster
  layout.shape =
      "the " + std::to_string(layout.cols) + " x " + std::to_string(layout.rows) + " bitmap";
  return layout;
}

// Returns the matrix of a PBM bitmap as read_pbm_plot does; `holder` names what holds the
// bytes in messages.
BitMatrix pbm_plot(std::istream& in, std::uint64_t size, const std::string& holder) {
  ByteReader bytes(in, size);
  bool plain = false;
  const Layout layout = pbm_layout(bytes, plain);
  const std::uint64_t rows = layout.rows, cols = layout.cols, need = layout.need;
  if (bytes.left() < need) {
    refuse(layout.shape + " needs " + (plain ? "at least " : "") + std::to_string(need) +
           " bytes of pixels, " + holder + " holds " + std::to_string(bytes.left()) +
           " (truncated)");
  }
  BitMatrix plot = empty_matrix(rows, cols);
  if (rows == 0 || cols == 0) {
    // No pixel: the rows, however many, hold nothing to read.
    check_rest(bytes, plain);
    return plot;
  }
  if (plain) {
    read_plain_raster(bytes, plot);
  } else {
    read_raw_raster(bytes, plot);
  }
  return plot;
}

// Returns the matrix as read_plot does; `holder` names what holds the bytes in messages.
PlotFile plot_of(std::istream& in, std::uint64_t size, const std::string& holder) {
  const int first = in.peek();
  if (first == 0x93) return {npy_plot(in, size, holder), PlotFileFormat::npy};
  if (first == 'P') return {pbm_plot(in, size, holder), PlotFileFormat::pbm};
  refuse("not an .npy file or a PBM bitmap (P1 or P4)");
}

}  // namespace

BitMatrix read_npy_plot(std::istream& in, std::uint64_t size) {
  return npy_plot(in, size, "the file");
}

BitMatrix read_pbm_plot(std::istream& in, std::uint64_t size) {
  return pbm_plot(in, size, "the file");
}

PlotFile read_plot(std::istream& in, std::uint64_t size) { return plot_of(in, size, "the file"); }

PlotFile read_plot_stream(std::istream& in, std::uint64_t most, const std::string& name) {
  std::string bytes;
  // Reads on until `bytes` holds `count` bytes or the stream ends.
  const auto read_to = [&](std::uint64_t count) {
    constexpr std::size_t kChunk = std::size_t{1} << 16;
    while (bytes.size() < count && in) {
      const std::size_t held = bytes.size();
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(count - held, kChunk));
      bytes.resize(held + want);
      in.read(bytes.data() + held, static_cast<std::streamsize>(want));
      bytes.resize(held + static_cast<std::size_t>(in.gcount()));
    }
  };
  // The longest .npy header with its prelude, and room for a bitmap's comments.
  constexpr std::uint64_t kHead = (std::uint64_t{1} << 20) + 16;
  read_to(std::min(most, kHead));
  Layout layout;
  std::uint64_t header = 0;
  {
    std::istringstream head(bytes);
    ByteReader reader(head, bytes.size());
    const int first = bytes.empty() ? -1 : static_cast<unsigned char>(bytes[0]);
    bool plain = false;
    if (first == 0x93) {
      layout = npy_layout(reader).layout;
    } else if (first == 'P') {
      layout = pbm_layout(reader, plain);
    } else {
      refuse("not an .npy file or a PBM bitmap (P1 or P4)");
    }
    header = bytes.size() - reader.left();
  }
  if (layout.need > most - std::min(most, header)) {
    refuse(layout.shape + " needs " + std::to_string(layout.need) +
           " bytes of data, more than the " + std::to_string(most) +
           " bytes of a stream held in memory: read it from a file");
  }
  const std::uint64_t limit = layout.exact ? header + layout.need : most;
  read_to(limit);
  if (bytes.size() > limit ||
      (bytes.size() == limit && in.peek() != std::char_traits<char>::eof())) {
    refuse(layout.exact ? layout.shape + " needs " + std::to_string(layout.need) +
                              " bytes of data, " + name + " holds more"
                        : name + " goes on past the " + std::to_string(most) +
                              " bytes of a stream held in memory: read it from a file");
  }
  const auto size = static_cast<std::uint64_t>(bytes.size());
  std::istringstream whole(std::move(bytes));
  return plot_of(whole, size, name);
}

PlotFile read_plot_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) refuse(path + ": cannot open: " + std::strerror(errno));
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  in.seekg(0, std::ios::beg);
  if (end < 0 || !in) refuse(path + ": cannot read the file (not a regular file?)");
  try {
    return read_plot(in, static_cast<std::uint64_t>(end));
  } catch (const std::invalid_argument& e) {
    refuse(path + ": " + e.what());
  }
}

}  // namespace rpcover
