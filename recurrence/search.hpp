#pragma once

#include <vector>

#include "recurrence/recurrence_matrix.hpp"
#include "recurrence/tokusin.hpp"

// Covers the target column of the matrix by a sum of products of the input
// columns and returns the full record. Only the first 8 * (rows / 8) rows take
// part. Every uncovered target row, in increasing order, adds one term: the AND
// of all inputs, each plain or negated so that the term is true on that row.
// error_count is the number of packed rows where the cover and the target
// differ. Input k is labelled by the character with code 65 + k; lists longer
// than 191 inputs start the labels again from 'A' (label code 65 + k mod 191),
// so every label stays a single byte. With an empty input list the single term
// covers every packed row and is written as "()|" and a line feed. Fewer than
// 8 rows give empty dumps and expression and an error count of 0. The matrix is
// only read; indices are not checked and must be valid columns (the target may
// also be an input).
Tokusin search_ex(const RecurrenceMatrix& matrix, const std::vector<int>& inputs, int target);

namespace rpcover::detail {

// Returns the label character of input k: code 65 + k mod 191.
char input_label(int k);

// Returns the bytes of a packed column as two upper-case hex digits each,
// byte 0 first.
std::string hex_dump(const unsigned char* packed, int len);

}  // namespace rpcover::detail
