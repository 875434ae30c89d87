/*
 * Turns byte-per-cell matrix columns into bits, so that the bytewise operations handle eight rows
 * at a time.
 */
#include "recurrence/packed_column.hpp"

#include <bit>
#include <cstddef>

unsigned char* col2uchar(const RecurrenceMatrix& matrix, int column) {
  const int len = packed_length(matrix.rows());
  const auto bytes = static_cast<std::size_t>(len);
  auto* packed = new unsigned char[bytes];
  // Storage is column-major, so a column's cells are contiguous; the cast makes the offset a
  // product of Eigen::Index, which would overflow int on large matrices.
  const bool* cells = matrix.data() + static_cast<Eigen::Index>(column) * matrix.rows();
  for (int k = 0; k < len; ++k) {
    unsigned value = 0;
    for (int b = 0; b < 8; ++b) {
      // True cells at rows 8k and 8k + 2 alone give 1 + 4 = 5.
      value |= static_cast<unsigned>(cells[8 * k + b]) << b;
    }
    packed[k] = static_cast<unsigned char>(value);
  }
  return packed;
}

int packed_length(Eigen::Index rows) { return static_cast<int>(rows / 8); }

void rec_and(const unsigned char* a, const unsigned char* b, unsigned char* output, int len) {
  for (int k = 0; k < len; ++k) output[k] = a[k] & b[k];
}

void rec_or(const unsigned char* a, const unsigned char* b, unsigned char* output, int len) {
  for (int k = 0; k < len; ++k) output[k] = a[k] | b[k];
}

void rec_xor(const unsigned char* a, const unsigned char* b, unsigned char* output, int len) {
  for (int k = 0; k < len; ++k) output[k] = a[k] ^ b[k];
}

void rec_not(const unsigned char* input, unsigned char* output, int len) {
  // ~ acts on the promoted int, so the cast keeps just the low byte: 0x0F becomes 0xF0.
  for (int k = 0; k < len; ++k) output[k] = static_cast<unsigned char>(~input[k]);
}

int rec_count(const unsigned char* buffer, int len) {
  int count = 0;
  for (int k = 0; k < len; ++k) count += std::popcount(static_cast<unsigned>(buffer[k]));
  return count;
}

// Row 10 is bit 2 of byte 1.
int rec_getbit(const unsigned char* buffer, int r) { return (buffer[r / 8] >> (r % 8)) & 1; }
