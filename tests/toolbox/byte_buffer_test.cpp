/*
 * Checks reading and writing of integer fields inside a std::string at a given position and byte
 * count, along with filling and copying in place. Writes are expected in little-endian order,
 * while reads are tested in both byte orders. The writes must keep the buffer's length, and a
 * range that leaves the buffer must throw std::out_of_range.
 */
#include "toolbox/toolbox.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>

namespace {

const std::string kBytes("\x01\x02\x03\x04", 4);

TEST(ByteBufferRead, LittleAndBigEndianFields) {
  struct Case {
    int pos, n, little, big;
  };
  // A count of zero or less still reads one byte, as the last two rows show.
  const Case cases[] = {
      {0, 4, 0x04030201, 0x01020304},
      {1, 2, 0x0302, 0x0203},
      {2, 1, 0x03, 0x03},
      {3, 0, 0x04, 0x04},
      {3, -5, 0x04, 0x04},
  };
  C c;
  for (const Case& k : cases) {
    EXPECT_EQ(c.ir(&kBytes, k.pos, k.n), k.little) << k.pos << "/" << k.n;
    EXPECT_EQ(c.irb(&kBytes, k.pos, k.n), k.big) << k.pos << "/" << k.n;
  }
}

TEST(ByteBufferRead, BytesAreUnsignedAndOnlyFourSurvive) {
  C c;
  // Each byte has its top bit set, so a sign-extended char would spoil the results. Of six bytes
  // the little-endian read keeps the first four and the big-endian read the last four.
  const std::string high("\xFF\xFE\x80\x90\xAB\xCD", 6);
  EXPECT_EQ(c.ir(&high, 0, 2), 0xFEFF);
  EXPECT_EQ(c.irb(&high, 0, 2), 0xFFFE);
  EXPECT_EQ(static_cast<unsigned>(c.ir(&high, 0, 4)), 0x9080FEFFu);
  EXPECT_EQ(static_cast<unsigned>(c.ir(&high, 0, 6)), 0x9080FEFFu);
  EXPECT_EQ(static_cast<unsigned>(c.irb(&high, 0, 6)), 0x8090ABCDu);
}

TEST(ByteBufferWrite, LittleEndianTwosComplement) {
  struct Case {
    int value, n;
    std::string bytes;
  };
  // Fields wider than four bytes are filled with the sign: zeros after 0x12345678, 0xFF after -2.
  // The explicit lengths keep the zero bytes, which would otherwise end the literals.
  const Case cases[] = {
      {258, 2, std::string("\x02\x01", 2)},
      {-32768, 2, std::string("\x00\x80", 2)},
      {-300, 2, std::string("\xD4\xFE", 2)},
      {-1, 2, std::string("\xFF\xFF", 2)},
      {0x12345678, 4, std::string("\x78\x56\x34\x12", 4)},
      {0x12345678, 6, std::string("\x78\x56\x34\x12\x00\x00", 6)},
      {-2, 6, std::string("\xFE\xFF\xFF\xFF\xFF\xFF", 6)},
  };
  C c;
  for (const Case& k : cases) {
    // The field starts at 1 among 0x55 bytes, so a write that spills over either edge shows up.
    std::string buffer(8, '\x55');
    c.iw(&buffer, k.value, 1, k.n);
    EXPECT_EQ(buffer, "\x55" + k.bytes + std::string(7 - k.bytes.size(), '\x55')) << k.value;
  }
}

TEST(ByteBufferWrite, RoundTripsThroughRead) {
  C c;
  std::string buffer(4, '\0');
  for (int v : {0, 1, 0x7FFFFFFF, -1, INT_MIN, 0x00C0FFEE}) {
    c.iw(&buffer, v, 0, 4);
    EXPECT_EQ(c.ir(&buffer, 0, 4), v);
  }
}

TEST(ByteBufferWrite, FillAndCopyStayInPlace) {
  C c;
  std::string buffer(6, 'x');
  // Only the low byte of 0x141 is used, which is 0x41 or 'A'.
  c.stringfill(&buffer, 0x141, 1, 3);
  EXPECT_EQ(buffer, "xAAAxx");
  c.stringfill(&buffer, 'z', 0, 0);
  c.stringfill(&buffer, 'z', 0, -2);
  EXPECT_EQ(buffer, "xAAAxx");
  c.stringw(&buffer, "RIFF", 2);
  EXPECT_EQ(buffer, "xARIFF");
  // Position 6 equals the size, which is allowed when there is nothing to copy.
  c.stringw(&buffer, "", 6);
  EXPECT_EQ(buffer, "xARIFF");
}

TEST(ByteBuffer, PositionsOutsideTheBufferThrowAndTouchNothing) {
  C c;
  std::string buffer("abcd");
  EXPECT_THROW(c.ir(&buffer, 3, 2), std::out_of_range);
  EXPECT_THROW(c.ir(&buffer, -1, 1), std::out_of_range);
  EXPECT_THROW(c.irb(&buffer, 4, 1), std::out_of_range);
  EXPECT_THROW(c.irb(&buffer, INT_MAX, 4), std::out_of_range);
  EXPECT_THROW(c.iw(&buffer, 1, 2, 4), std::out_of_range);
  EXPECT_THROW(c.iw(&buffer, 1, -1, 1), std::out_of_range);
  EXPECT_THROW(c.stringfill(&buffer, 1, 1, 4), std::out_of_range);
  EXPECT_THROW(c.stringw(&buffer, "xyz", 2), std::out_of_range);
  // INT_MAX plus the length does not fit an int, so the bounds check must not rest on that sum.
  EXPECT_THROW(c.stringw(&buffer, "x", INT_MAX), std::out_of_range);
  const std::string empty;
  EXPECT_THROW(c.ir(&empty, 0, 0), std::out_of_range);
  EXPECT_EQ(buffer, "abcd");
}

}  // namespace
