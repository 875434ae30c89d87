/*
 * Checks the column comparisons of a recurrence matrix, from one pair of columns up to the whole
 * matrix. The pairwise difference is tested first on a hand-written matrix and then serves as the
 * reference for the difference matrix. Neighbour sets are checked against the matrix cells, and a
 * matrix without rows must still give one result per column.
 */
#include "recurrence/column_compare.hpp"
#include "tests/support/random_matrix.hpp"

#include <gtest/gtest.h>

#include <random>

namespace {

using test_support::random_matrix;

TEST(ColumnCompare, DiffColsMarksDifferingRows) {
  RecurrenceMatrix m(4, 2);
  m << true, true,  //
      true, false,  //
      false, true,  //
      false, false;
  const ColumnDifference d = recurrenceplot_diff_cols(m, 0, 1);
  ASSERT_EQ(d.size(), 4);
  EXPECT_FALSE(d(0));
  EXPECT_TRUE(d(1));
  EXPECT_TRUE(d(2));
  EXPECT_FALSE(d(3));
  // The difference is symmetric in its two columns, and a column does not differ from itself.
  EXPECT_EQ(recurrenceplot_diff_cols(m, 1, 0), d);
  EXPECT_FALSE(recurrenceplot_diff_cols(m, 1, 1).any());
}

TEST(ColumnCompare, DiffMatrixHoldsOneDifferencePerColumn) {
  const RecurrenceMatrix m = random_matrix(13, 9, 0.4, 5u);
  const RecurrenceMatrix d = recurrenceplot_diff_matrix(m, 4);
  ASSERT_EQ(d.rows(), 13);
  ASSERT_EQ(d.cols(), 9);
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(ColumnDifference(d.col(k)), recurrenceplot_diff_cols(m, 4, k)) << k;
  }
  EXPECT_FALSE(d.col(4).any());
  // Keeps the comparison above from passing on a matrix without a single difference.
  EXPECT_GT(d.count(), 0);
}

TEST(ColumnCompare, NeighboursListTrueRowsInOrder) {
  RecurrenceMatrix m = RecurrenceMatrix::Constant(2, 2, false);
  m(1, 0) = true;
  const std::vector<std::set<int>> two = recurrenceplot_get_neighbours(m);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0], (std::set<int>{1}));
  EXPECT_TRUE(two[1].empty());

  const RecurrenceMatrix r = random_matrix(11, 6, 0.4, 9u);
  const std::vector<std::set<int>> sets = recurrenceplot_get_neighbours(r);
  for (int c = 0; c < 6; ++c) {
    const std::set<int>& rows = sets[static_cast<std::size_t>(c)];
    // Equal sizes together with the membership check below prove the sets equal: no true row is
    // missing and no false row is listed.
    EXPECT_EQ(static_cast<Eigen::Index>(rows.size()), r.col(c).count());
    for (int i : rows) EXPECT_TRUE(r(i, c));
  }
}

TEST(ColumnCompare, NoRowsGiveEmptyResults) {
  const RecurrenceMatrix m(0, 3);
  EXPECT_EQ(recurrenceplot_diff_cols(m, 0, 2).size(), 0);
  const RecurrenceMatrix d = recurrenceplot_diff_matrix(m, 1);
  EXPECT_EQ(d.rows(), 0);
  EXPECT_EQ(d.cols(), 3);
  const std::vector<std::set<int>> sets = recurrenceplot_get_neighbours(m);
  ASSERT_EQ(sets.size(), 3u);
  for (const std::set<int>& s : sets) EXPECT_TRUE(s.empty());
}

}  // namespace
