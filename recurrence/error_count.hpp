#pragma once

#include <cstdint>
#include <vector>

#include "recurrence/recurrence_matrix.hpp"

// Work buffers of the count-only search, kept between calls so that repeated
// counts on matrices of one size do not allocate.
struct ErrorCountWorkspace {
  std::vector<unsigned char> groups;     // eight inputs' bits per byte, one run per group
  std::vector<std::uint64_t> patterns;   // input pattern of every packed row
  std::vector<std::uint64_t> key_table;  // hash set of true-row patterns (narrow patterns)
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
