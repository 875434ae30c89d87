#pragma once

#include <memory>

#include "recurrence/recurrence_matrix.hpp"

// A packed column is a plain byte array holding one matrix column eight rows to
// a byte: row 8k + b is bit b (least significant first) of byte k. Its length in
// bytes, rows / 8 truncated, travels separately; the last rows mod 8 rows are
// dropped. The operations below never allocate and never check their buffers.

// Owner of a packed column (or any work buffer of that form) that frees it with
// the array form of delete.
using PackedColumnOwner = std::unique_ptr<unsigned char[]>;

// Returns a new packed column of length rows / 8 holding column `column` of the
// matrix, allocated with new[]; the caller frees it with delete[] (or hands it
// to a PackedColumnOwner). Fewer than 8 rows give an empty (zero-length) array.
// The column index must be valid; it is not checked.
unsigned char* col2uchar(const RecurrenceMatrix& matrix, int column);

// Returns the packed length of a matrix with `rows` rows: rows / 8, truncated.
int packed_length(Eigen::Index rows);

// output[k] = a[k] & b[k] for k < len. The output may be one of the inputs;
// len <= 0 does nothing.
void rec_and(const unsigned char* a, const unsigned char* b, unsigned char* output, int len);

// output[k] = a[k] | b[k] for k < len. The output may be one of the inputs;
// len <= 0 does nothing.
void rec_or(const unsigned char* a, const unsigned char* b, unsigned char* output, int len);

// output[k] = a[k] ^ b[k] for k < len. The output may be one of the inputs;
// len <= 0 does nothing.
void rec_xor(const unsigned char* a, const unsigned char* b, unsigned char* output, int len);

// output[k] = ~input[k] for k < len. The output may be the input; len <= 0 does
// nothing.
void rec_not(const unsigned char* input, unsigned char* output, int len);

// Returns the number of set bits in bytes 0 to len - 1; 0 when len <= 0.
int rec_count(const unsigned char* buffer, int len);

// Returns bit r mod 8 of byte r / 8 as 0 or 1; r must lie in [0, 8 * len).
int rec_getbit(const unsigned char* buffer, int r);
