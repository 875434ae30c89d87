#pragma once

#include <cstdint>
#include <vector>

#include "recurrence/recurrence_matrix.hpp"

namespace detail {

// Hash set of one-word patterns with a bit filter in front of it.
struct NarrowTables {
  std::vector<std::uint64_t> keys;
  std::vector<std::uint64_t> filter;
  std::vector<int> rows;  // rows picked out of a pass
};

}  // namespace detail

// Work buffers of the count-only search, kept between calls so that repeated
// counts on matrices of one size do not allocate.
struct ErrorCountWorkspace {
  std::vector<std::uint64_t> groups;    // eight inputs' bits per row byte, one run per group
  std::vector<std::uint64_t> patterns;  // input pattern of every packed row
  detail::NarrowTables narrow;          // set of true-row patterns (up to 63 inputs)
  std::vector<int> row_table;           // hash set of true rows (wide patterns)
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
