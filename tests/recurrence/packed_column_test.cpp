/*
 * Checks how a matrix column is packed into bytes, eight rows to a byte, and the operations on
 * such bytes. Packing is tested first for its bit order and for the rows it drops. The byte
 * operations are then compared with hand-computed values, including output written over an input
 * and lengths of zero or less.
 */
#include "recurrence/packed_column.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

PackedColumnOwner pack(const RecurrenceMatrix& m, int column) {
  // The owner takes the result of col2uchar at once, so no test has to release it; get() lends the
  // raw bytes to the counting calls.
  return PackedColumnOwner(col2uchar(m, column));
}

TEST(PackedColumn, RowsGoToBitsLeastSignificantFirst) {
  RecurrenceMatrix m = RecurrenceMatrix::Constant(16, 3, false);
  m(0, 0) = true;
  // Row 9 is bit 1 of byte 1, hence 0x02 below.
  m(9, 1) = true;
  // Rows 0 to 3 give 0x0F, and rows 8, 10, 12 and 14 give bits 0, 2, 4 and 6, which is 0x55.
  m.col(2) << true, true, true, true, false, false, false, false, true, false, true, false, true,
      false, true, false;
  const PackedColumnOwner first = pack(m, 0);
  const PackedColumnOwner second = pack(m, 1);
  const PackedColumnOwner third = pack(m, 2);
  EXPECT_EQ(first[0], 0x01);
  EXPECT_EQ(first[1], 0x00);
  EXPECT_EQ(second[0], 0x00);
  EXPECT_EQ(second[1], 0x02);
  EXPECT_EQ(third[0], 0x0F);
  EXPECT_EQ(third[1], 0x55);
}

TEST(PackedColumn, TrailingRowsAreDropped) {
  struct Case {
    int side;
    int length;
  };
  for (const Case c : {Case{7, 0}, Case{8, 1}, Case{20, 2}, Case{160, 20}, Case{500, 62}}) {
    RecurrenceMatrix m = RecurrenceMatrix::Constant(c.side, c.side, false);
    // Sets just the rows that do not fill a byte: for 20 rows these are rows 16 to 19, and the two
    // packed bytes must count 0.
    m.col(1).tail(c.side % 8).setConstant(true);
    EXPECT_EQ(packed_length(m.rows()), c.length) << c.side;
    const PackedColumnOwner packed = pack(m, 1);
    EXPECT_EQ(rec_count(packed.get(), c.length), 0) << c.side;
    m.col(1).setConstant(true);
    const PackedColumnOwner full = pack(m, 1);
    EXPECT_EQ(rec_count(full.get(), c.length), 8 * c.length) << c.side;
  }
}

TEST(PackedColumn, ByteOperations) {
  const unsigned char a[] = {0x0F, 0xFF, 0x35};
  const unsigned char b[] = {0x3C, 0x01, 0xC3};
  unsigned char out[3] = {};
  rec_and(a, b, out, 3);
  EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{0x0C, 0x01, 0x01}));
  rec_or(a, b, out, 3);
  EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{0x3F, 0xFF, 0xF7}));
  rec_xor(a, b, out, 3);
  EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{0x33, 0xFE, 0xF6}));
  rec_not(a, out, 3);
  EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{0xF0, 0x00, 0xCA}));
  // Starts at the second byte, 0x01, to show that a count can begin inside an array.
  EXPECT_EQ(rec_count(b + 1, 1), 1);
  EXPECT_EQ(rec_count(a, 2), 12);
}

TEST(PackedColumn, OperationsWorkInPlace) {
  unsigned char x[] = {0xF0, 0x0F};
  const unsigned char y[] = {0x30, 0x03};
  rec_and(x, y, x, 2);
  EXPECT_EQ(x[0], 0x30);
  EXPECT_EQ(x[1], 0x03);
  // x already equals y here, so the OR leaves it as it is, the XOR clears it and the NOT sets
  // every bit.
  rec_or(x, y, x, 2);
  rec_xor(x, y, x, 2);
  EXPECT_EQ(x[0], 0x00);
  rec_not(x, x, 2);
  EXPECT_EQ(x[0], 0xFF);
  EXPECT_EQ(x[1], 0xFF);
}

TEST(PackedColumn, NonPositiveLengthDoesNothing) {
  unsigned char out[] = {0x5A};
  const unsigned char in[] = {0xFF};
  // A negative length taken as unsigned would run far past these one-byte arrays; the untouched
  // 0x5A shows that nothing was written.
  for (int len : {0, -3}) {
    rec_and(in, in, out, len);
    rec_or(in, in, out, len);
    rec_xor(in, in, out, len);
    rec_not(in, out, len);
    EXPECT_EQ(rec_count(in, len), 0);
  }
  EXPECT_EQ(out[0], 0x5A);
}

TEST(PackedColumn, GetBitReadsByteAndBit) {
  const unsigned char bytes[] = {0x00, 0x02, 0x80};
  // Bit 9 is bit 1 of byte 1. The result is 0 or 1, not the masked byte: bit 23 gives 1, not 0x80.
  EXPECT_EQ(rec_getbit(bytes, 9), 1);
  EXPECT_EQ(rec_getbit(bytes, 8), 0);
  EXPECT_EQ(rec_getbit(bytes, 23), 1);
  EXPECT_EQ(rec_getbit(bytes, 0), 0);
  const unsigned char counted[] = {0xFF, 0x01};
  EXPECT_EQ(rec_count(counted, 2), 9);
}

}  // namespace
