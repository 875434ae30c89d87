#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "recurrence/recurrence_matrix.hpp"

namespace rpcover::detail {

// Hash set of one-word patterns with a bit filter in front of it.
struct NarrowTables {
  std::vector<std::uint64_t> keys;
  std::vector<std::uint64_t> filter;
  std::vector<int> rows;  // rows picked out of a pass
};

}  // namespace rpcover::detail

// Work buffers of the count-only search, kept between calls so that repeated
// counts on matrices (or packed inputs) of one size do not allocate.
struct ErrorCountWorkspace {
  std::vector<std::uint64_t> groups;     // eight inputs' bits per row byte, one run per group
  std::vector<std::uint64_t> patterns;   // input pattern of every packed row
  rpcover::detail::NarrowTables narrow;  // set of true-row patterns (up to 63 inputs)
  std::vector<int> row_table;            // hash set of true rows (wide patterns)
};

// Returns exactly search_ex(matrix, inputs, target).error_count without
// building the record or copying the matrix: the number of packed rows (the
// first 8 * (rows / 8)) that are false in the target but share their input
// pattern with some true target row. Linear in rows times inputs; any number of
// inputs, repeated inputs and a target among the inputs (count 0) are allowed.
// Indices are not checked and must be valid columns.
int search_error_count(const RecurrenceMatrix& matrix, const std::vector<int>& inputs, int target,
                       ErrorCountWorkspace& workspace);

// As above, with buffers of its own.
int search_error_count(const RecurrenceMatrix& matrix, const std::vector<int>& inputs, int target);

namespace rpcover {

// The input columns of one count, packed one after another: byte p of input k, at
// bytes[k * column_bytes + p], holds its rows 8p to 8p + 7 (row 8p + b in bit b), so that a
// packed column is written in place. Only the packed rows, the first 8 * (rows / 8), take part
// in a count.
struct PackedInputs {
  std::size_t inputs = 0;
  std::size_t row_bytes = 0;     // rows / 8
  std::size_t column_bytes = 0;  // (rows + 7) / 8
  std::vector<unsigned char> bytes;

  // Makes `inputs` all-false columns of `rows` rows.
  void reset(std::size_t inputs, std::size_t rows);

  // Makes `inputs` columns of `rows` rows without clearing them: their bytes are whatever an
  // earlier use left, so every column must then be written whole.
  void reshape(std::size_t inputs, std::size_t rows);

  // Sets row `row` (below rows) of input k.
  void set(std::size_t k, std::size_t row) {
    bytes[k * column_bytes + row / 8] |= static_cast<unsigned char>(1u << (row % 8));
  }

  // Returns the column_bytes bytes of input k.
  std::span<unsigned char> column(std::size_t k) {
    return {bytes.data() + k * column_bytes, column_bytes};
  }
};

// Returns the error count of search_error_count on packed inputs and a packed target column
// (at least inputs.row_bytes bytes): the packed rows that are false in the target but share
// their input pattern with some true target row. Columns are compared by content, so a target
// equal to an input counts 0, as a target among the inputs does in search_error_count.
std::int64_t packed_error_count(const PackedInputs& inputs, const unsigned char* target,
                                ErrorCountWorkspace& workspace);

}  // namespace rpcover
