/*
 * Reads and writes integers, fill bytes and strings at given positions of a byte string. Every
 * access that touches bytes first passes require_inside, which throws std::out_of_range before
 * anything changes. Writes overwrite in place, so the buffer keeps its size.
 */
#include "toolbox/toolbox.hpp"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

// Throws unless the count bytes from pos on all lie inside buffer; count is
// at least 1. The sum is taken in 64 bits so that a huge pos cannot wrap.
void require_inside(const std::string& buffer, int pos, int count, const char* who) {
  const std::int64_t end = static_cast<std::int64_t>(pos) + count;
  if (pos < 0 || end > static_cast<std::int64_t>(buffer.size())) {
    throw std::out_of_range(std::string(who) + ": position outside the buffer");
  }
}

std::uint32_t byte_at(const std::string& buffer, int index) {
  // Without the unsigned char cast, bytes from 0x80 up could turn negative and spoil the sums.
  return static_cast<unsigned char>(buffer[static_cast<std::size_t>(index)]);
}

}  // namespace

// Reads little-endian, from the highest byte down: bytes 01 02 give 2 << 8, then + 1 = 513. Short
// reads are not sign-extended, so FF FF gives 65535. Beyond four bytes the higher ones shift out.
int C::ir(const std::string* buffer, int pos, int n) {
  const int count = n < 1 ? 1 : n;
  require_inside(*buffer, pos, count, "ir");
  std::uint32_t value = 0;
  for (int k = count - 1; k >= 1; --k) {
    value = (value + byte_at(*buffer, pos + k)) << 8;
  }
  return static_cast<int>(value + byte_at(*buffer, pos));
}

// The big-endian counterpart of ir: bytes 01 02 give 258. With n above 4 only the last four bytes
// remain.
int C::irb(const std::string* buffer, int pos, int n) {
  const int count = n < 1 ? 1 : n;
  require_inside(*buffer, pos, count, "irb");
  std::uint32_t value = 0;
  for (int i = 0; i <= count - 2; ++i) {
    value = (value + byte_at(*buffer, pos + i)) << 8;
  }
  return static_cast<int>(value + byte_at(*buffer, pos + count - 1));
}

void C::iw(std::string* buffer, int value, int pos, int n) {
  if (n <= 0) {
    return;
  }
  require_inside(*buffer, pos, n, "iw");
  const auto bits = static_cast<std::uint32_t>(value);
  // Bytes past the fourth repeat the sign, since shifting a 32-bit value by 32 or more is
  // undefined. Writing -2 with n = 6 gives FE and five FF.
  const char extension = value < 0 ? static_cast<char>(0xFF) : '\0';
  for (int j = 0; j < n; ++j) {
    (*buffer)[static_cast<std::size_t>(pos + j)] =
        j < 4 ? static_cast<char>((bits >> (8 * j)) & 0xFFu) : extension;
  }
}

void C::stringfill(std::string* buffer, int value, int pos, int n) {
  if (n <= 0) {
    return;
  }
  require_inside(*buffer, pos, n, "stringfill");
  buffer->replace(static_cast<std::size_t>(pos), static_cast<std::size_t>(n),
                  static_cast<std::size_t>(n),
                  static_cast<char>(static_cast<std::uint32_t>(value) & 0xFFu));
}

void C::stringw(std::string* buffer, std::string src, int pos) {
  // Returns before the range check, which needs a count of at least 1, so an empty src is accepted
  // at any position.
  if (src.empty()) {
    return;
  }
  // Larger sizes would not survive the cast to int below.
  if (src.size() > static_cast<std::size_t>(INT32_MAX)) {
    throw std::out_of_range("stringw: position outside the buffer");
  }
  require_inside(*buffer, pos, static_cast<int>(src.size()), "stringw");
  buffer->replace(static_cast<std::size_t>(pos), src.size(), src);
}
