/*
 * Checks the fast error count against the literal search, which serves as the reference. An error
 * is a row where the target is false although its input pattern also occurs in a row where the
 * target is true. Random matrices cover many shapes and densities, and blocky ones make wide
 * patterns collide. The packed form is then compared with the matrix form, which the earlier tests
 * tie to the literal search. Rows after the last full group of eight take no part.
 */
#include "recurrence/error_count.hpp"
#include "tests/support/random_matrix.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "recurrence/search.hpp"

namespace {

using test_support::random_matrix;

struct RandomCase {
  int rows;
  int cols;
  double density;
};

// Inputs drawn with repetition, so duplicates and the target itself occur.
std::vector<int> random_inputs(int count, int cols, std::mt19937& engine) {
  // Both bounds are inclusive, so cols must be at least 1.
  std::uniform_int_distribution<int> column(0, cols - 1);
  std::vector<int> inputs(static_cast<std::size_t>(count));
  for (int& k : inputs) k = column(engine);
  return inputs;
}

// A matrix whose few columns repeat rows in blocks, so that many false rows share
// a pattern with true rows even for wide input lists.
RecurrenceMatrix blocky_matrix(int rows, int cols, std::mt19937& engine) {
  RecurrenceMatrix m(rows, cols);
  std::bernoulli_distribution cell(0.5);
  for (Eigen::Index j = 0; j < m.cols(); ++j) {
    bool value = false;
    for (Eigen::Index i = 0; i < m.rows(); ++i) {
      // One draw serves four rows: rows 0 to 3 hold the same value, rows 4 to 7 the next one.
      if (i % 4 == 0) value = cell(engine);
      m(i, j) = value;
    }
  }
  return m;
}

TEST(ErrorCount, EqualsTheLiteralSearchOnRandomMatrices) {
  std::mt19937 engine(20240611);
  const RandomCase cases[] = {{1, 2, 0.5},    {7, 7, 0.5},      {8, 8, 0.5},     {9, 12, 0.3},
                              {20, 20, 0.5},  {64, 64, 0.1},    {100, 70, 0.9},  {160, 160, 0.03},
                              {203, 90, 0.5}, {500, 500, 0.05}, {512, 80, 0.97}, {300, 5, 0.0},
                              {300, 5, 1.0}};
  // One workspace serves matrices of rising and falling size, so leftovers of an earlier, larger
  // search would show up as a wrong count.
  ErrorCountWorkspace reused;
  int nonzero = 0;
  for (const RandomCase& c : cases) {
    const RecurrenceMatrix m = random_matrix(c.rows, c.cols, c.density, engine);
    for (int trial = 0; trial < 40; ++trial) {
      const int count = trial % 61;
      const std::vector<int> inputs = random_inputs(count, c.cols, engine);
      const int target = std::uniform_int_distribution<int>(0, c.cols - 1)(engine);
      const int expected = search_ex(m, inputs, target).error_count;
      ASSERT_EQ(search_error_count(m, inputs, target), expected)
          << c.rows << "x" << c.cols << " inputs " << count << " target " << target;
      ASSERT_EQ(search_error_count(m, inputs, target, reused), expected);
      nonzero += expected != 0;
    }
  }
  // Guards against a hollow pass in which nearly all the searches agree on zero.
  EXPECT_GT(nonzero, 100);
}

TEST(ErrorCount, WidePatternsMatchTheLiteralSearch) {
  std::mt19937 engine(7);
  const RecurrenceMatrix m = blocky_matrix(96, 200, engine);
  int nonzero = 0;
  // The counts lie on both sides of 64 and 128, where a pattern outgrows one or two 64-bit words.
  for (int count : {62, 63, 64, 65, 100, 127, 128, 129, 200}) {
    for (int trial = 0; trial < 5; ++trial) {
      // Few distinct columns, so that wide patterns still collide.
      std::vector<int> inputs = random_inputs(count, 6, engine);
      // Inputs come from columns 0 to 5 and targets are 6 to 10, so the target is not among the
      // inputs, which would force a count of zero.
      const int target = 6 + trial;
      const int expected = search_ex(m, inputs, target).error_count;
      ASSERT_EQ(search_error_count(m, inputs, target), expected) << "inputs " << count;
      nonzero += expected != 0;
    }
  }
  EXPECT_GT(nonzero, 20);
}

// The inputs and target of a search as the packed count takes them, copied from the matrix cell
// by cell.
struct Packed {
  rpcover::PackedInputs inputs;
  std::vector<unsigned char> target;
};

Packed pack(const RecurrenceMatrix& m, const std::vector<int>& inputs, int target) {
  Packed out;
  out.inputs.reset(inputs.size(), static_cast<std::size_t>(m.rows()));
  // Holds whole bytes only: 15 rows give one byte, and a single row gives none.
  out.target.assign(static_cast<std::size_t>(m.rows() / 8), 0);
  for (Eigen::Index r = 0; r < m.rows(); ++r) {
    const auto row = static_cast<std::size_t>(r);
    for (std::size_t k = 0; k < inputs.size(); ++k) {
      // The first argument is the position in the input list, not the matrix column, so a repeated
      // column is stored once per occurrence.
      if (m(r, inputs[k])) out.inputs.set(k, row);
    }
    // Skips the rows beyond the last whole byte, which would write past the end of the target. The
    // inputs above still receive them, so the count itself has to leave them out.
    if (m(r, target) && row < 8 * out.target.size()) {
      // The lowest bit is the first row of a byte: row 10 sets bit 2 of byte 1.
      out.target[row / 8] = static_cast<unsigned char>(out.target[row / 8] | (1u << (row % 8)));
    }
  }
  return out;
}

TEST(ErrorCount, PackedInputsCountAsTheMatrix) {
  std::mt19937 engine(808);
  ErrorCountWorkspace reused;
  int nonzero = 0;
  for (int rows : {1, 8, 15, 64, 129, 300, 1100}) {
    const RecurrenceMatrix m = random_matrix(rows, 80, 0.3, engine);
    const RecurrenceMatrix blocky = blocky_matrix(rows, 80, engine);
    for (int count : {0, 1, 7, 8, 15, 16, 17, 31, 32, 33, 48, 62, 63, 64, 65, 70, 79}) {
      for (const RecurrenceMatrix* matrix : {&m, &blocky}) {
        // Few distinct inputs on the blocky matrix, so that wide patterns collide too.
        const std::vector<int> inputs = random_inputs(count, matrix == &m ? 79 : 5, engine);
        const int target = 79;
        const Packed in = pack(*matrix, inputs, target);
        const int expected = search_error_count(*matrix, inputs, target);
        ASSERT_EQ(rpcover::packed_error_count(in.inputs, in.target.data(), reused), expected)
            << rows << " rows, inputs " << count;
        nonzero += expected != 0;
      }
    }
  }
  EXPECT_GT(nonzero, 60);
}

// With the target among the inputs, a true and a false row differ in that input and cannot share a
// pattern. A constant target lacks either the true rows to match or the false rows to count.
TEST(ErrorCount, TargetAmongInputsOrConstantTargetGivesZero) {
  std::mt19937 engine(3);
  RecurrenceMatrix m = random_matrix(40, 10, 0.5, engine);
  m.col(8).setConstant(false);
  m.col(9).setConstant(true);
  EXPECT_EQ(search_error_count(m, {1, 2, 3}, 2), 0);
  EXPECT_EQ(search_error_count(m, {1, 2, 3}, 8), 0);
  EXPECT_EQ(search_error_count(m, {1, 2, 3}, 9), 0);
}

TEST(ErrorCount, NoInputsCountEveryFalseRowOnceATargetRowExists) {
  RecurrenceMatrix m = RecurrenceMatrix::Constant(21, 2, false);
  m(3, 1) = true;
  m(17, 1) = true;  // dropped row, takes no part
  m(20, 1) = true;  // dropped row
  // Of 21 rows the first 16 count. Without inputs they share one empty pattern, and row 3 is the
  // single true one, which leaves 15 errors.
  EXPECT_EQ(search_error_count(m, {}, 1), 15);
  m(3, 1) = false;
  // Rows 17 and 20 are still true, but as dropped rows they do not make a target row exist.
  EXPECT_EQ(search_error_count(m, {}, 1), 0);
}

}  // namespace
