/*
 * Pins the fields of the record that search_ex returns for a matrix, a list of input columns and a
 * target column. Each distinct pattern of input values found on a row with a true target becomes
 * one term, and the cover marks the rows whose inputs match a term. The error count is the number
 * of rows where cover and target differ. Small cases compare exact strings; larger random ones
 * split the text fields with lines and check properties or recount by brute force.
 */
#include "recurrence/search.hpp"
#include "tests/support/random_matrix.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using test_support::random_matrix;

// Columns 0, 1 and 2 of the worked example on 8 rows.
RecurrenceMatrix example_matrix() {
  RecurrenceMatrix m(8, 3);
  m.col(0) << true, true, true, true, false, false, false, false;
  m.col(1) << true, false, true, false, true, false, true, false;
  m.col(2) << true, true, false, false, true, false, false, false;
  return m;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    result.push_back(text.substr(start, end - start));
  }
  // Text after the last line feed is left out of the result, and start then falls short of the
  // size. Empty text passes and gives no lines.
  EXPECT_EQ(start, text.size()) << "text must end in a line feed";
  return result;
}

TEST(Search, WorkedExampleFieldByField) {
  const Tokusin t = search_ex(example_matrix(), {0, 1}, 2);
  // Target rows 0, 1 and 4 give 1 + 2 + 16 = 0x13. Their (A, B) values are 11, 10 and 01, so the
  // terms come in order of first appearance. The same patterns match rows 2, 3 and 6, which makes
  // the cover 0x5F and those three rows the errors.
  EXPECT_EQ(t.target_hex, "13\n\n");
  EXPECT_EQ(t.inputs_hex, "A:0F\nB:55\n");
  EXPECT_EQ(t.expression, "( A& B)|\n( A&~B)|\n(~A& B)|\n");
  EXPECT_EQ(t.cover_hex, "5F");
  EXPECT_EQ(t.error_count, 3);
}

TEST(Search, DefaultRecordIsEmpty) {
  const Tokusin t;
  EXPECT_TRUE(t.target_hex.empty() && t.inputs_hex.empty() && t.expression.empty() &&
              t.cover_hex.empty());
  EXPECT_EQ(t.error_count, 0);
}

TEST(Search, TargetAmongInputsIsCoveredExactly) {
  const RecurrenceMatrix m = random_matrix(64, 64, 0.3, 11);
  const Tokusin t = search_ex(m, {5, 17, 40}, 17);
  // Terms come from target rows only, so each one demands that column 17 be true and no row with a
  // false target can match.
  EXPECT_EQ(t.error_count, 0);
  EXPECT_EQ(t.cover_hex + "\n\n", t.target_hex);
  EXPECT_FALSE(t.expression.empty());
}

TEST(Search, ConstantTargets) {
  RecurrenceMatrix m = random_matrix(24, 24, 0.5, 3);
  m.col(7).setConstant(false);
  const Tokusin none = search_ex(m, {1, 2}, 7);
  EXPECT_EQ(none.expression, "");
  // No target row means no term, yet the cover keeps its full width: 24 rows are three zero bytes.
  EXPECT_EQ(none.cover_hex, "000000");
  EXPECT_EQ(none.error_count, 0);

  m.col(7).setConstant(true);
  const Tokusin all = search_ex(m, {1, 2}, 7);
  EXPECT_EQ(all.cover_hex, "FFFFFF");
  EXPECT_EQ(all.error_count, 0);
  // Two inputs have at most 2 * 2 = 4 patterns.
  EXPECT_LE(lines(all.expression).size(), 4u);
}

TEST(Search, HexDumpIsUpperCaseByteZeroFirst) {
  // Row r is bit r % 8 of byte r / 8, so row 12 is bit 4 of byte 1.
  RecurrenceMatrix m = RecurrenceMatrix::Constant(16, 1, false);
  m(0, 0) = m(1, 0) = m(3, 0) = m(5, 0) = m(7, 0) = true;  // 0xAB
  m(12, 0) = true;                                         // 0x10
  const Tokusin t = search_ex(m, {}, 0);
  EXPECT_EQ(t.target_hex, "AB10\n\n");
}

TEST(Search, TwentySevenInputsEndInLeftBracket) {
  const RecurrenceMatrix m = random_matrix(40, 40, 0.5, 5);
  std::vector<int> inputs(27);
  std::iota(inputs.begin(), inputs.end(), 1);
  const Tokusin t = search_ex(m, inputs, 35);
  const std::vector<std::string> terms = lines(t.expression);
  ASSERT_FALSE(terms.empty());
  for (const std::string& term : terms) {
    // An opening bracket, three characters per input (sign, label, then & or the closing bracket)
    // and a final |: 83 for 27 inputs.
    ASSERT_EQ(term.size(), 2 + 27 * 3u);
    EXPECT_EQ(term.substr(term.size() - 3), "[)|");
    EXPECT_EQ(term.substr(0, 3), term[1] == '~' ? "(~A" : "( A");
    EXPECT_EQ(term.substr(term.size() - 6, 2), "Z&") << term;
  }
  const std::vector<std::string> dumps = lines(t.inputs_hex);
  ASSERT_EQ(dumps.size(), 27u);
  EXPECT_EQ(dumps[26].substr(0, 2), "[:");
  EXPECT_EQ(dumps[25].substr(0, 2), "Z:");
}

TEST(Search, LabelsPastCode255StartAgainAtA) {
  EXPECT_EQ(rpcover::detail::input_label(0), 'A');
  EXPECT_EQ(rpcover::detail::input_label(26), '[');
  EXPECT_EQ(rpcover::detail::input_label(32), 'a');
  EXPECT_EQ(rpcover::detail::input_label(49), 'r');
  // The cast is needed where char is signed, as code 255 would otherwise compare as -1.
  EXPECT_EQ(static_cast<unsigned char>(rpcover::detail::input_label(190)), 255);
  EXPECT_EQ(rpcover::detail::input_label(191), 'A');
  EXPECT_EQ(rpcover::detail::input_label(192), 'B');

  const RecurrenceMatrix m = random_matrix(8, 8, 0.5, 2);
  // Labels follow the position in the list, not the column, so one column repeated is enough to
  // reach the wrap at index 191.
  const std::vector<int> inputs(200, 3);
  const Tokusin t = search_ex(m, inputs, 4);
  const std::vector<std::string> dumps = lines(t.inputs_hex);
  ASSERT_EQ(dumps.size(), 200u);
  EXPECT_EQ(dumps[191].substr(0, 2), "A:");
  for (const std::string& term : lines(t.expression)) EXPECT_EQ(term.size(), 2 + 200 * 3u);
}

TEST(Search, NoInputsGiveOneTermCoveringEveryRow) {
  RecurrenceMatrix m = RecurrenceMatrix::Constant(16, 1, false);
  m(4, 0) = true;
  const Tokusin t = search_ex(m, {}, 0);
  EXPECT_EQ(t.inputs_hex, "");
  // All 16 rows share the one empty pattern, so a single target row covers them all and 15 are
  // wrong.
  EXPECT_EQ(t.expression, "()|\n");
  EXPECT_EQ(t.cover_hex, "FFFF");
  EXPECT_EQ(t.error_count, 15);
}

TEST(Search, IdenticalInputsRepeatWithTheSameSign) {
  const Tokusin t = search_ex(example_matrix(), {1, 1}, 2);
  EXPECT_EQ(t.inputs_hex, "A:55\nB:55\n");
  // Both labels read column 1, so only the patterns 11 and 00 can occur.
  EXPECT_EQ(t.expression, "( A& B)|\n(~A&~B)|\n");
  EXPECT_EQ(t.cover_hex, "FF");
  EXPECT_EQ(t.error_count, 5);
}

TEST(Search, FewerThanEightRowsExamineNothing) {
  const RecurrenceMatrix m = RecurrenceMatrix::Constant(7, 7, true);
  const Tokusin t = search_ex(m, {0, 1}, 2);
  EXPECT_EQ(t.target_hex, "\n\n");
  EXPECT_EQ(t.inputs_hex, "A:\nB:\n");
  EXPECT_EQ(t.expression, "");
  EXPECT_EQ(t.cover_hex, "");
  EXPECT_EQ(t.error_count, 0);
}

// Rows from 8 * (rows / 8) on never change any field.
TEST(Search, DroppedRowsHaveNoEffect) {
  for (int side : {20, 500}) {
    RecurrenceMatrix m = random_matrix(side, side, 0.3, static_cast<unsigned>(side));
    const std::vector<int> inputs{1, 2, 3, 4};
    const Tokusin before = search_ex(m, inputs, 9);
    m.bottomRows(side % 8).setConstant(true);
    // The dropped rows now hold true inputs with both target values, which could add a term or
    // errors if they were read. Both sides leave 4 rows over.
    m(side - 1, 9) = false;
    const Tokusin after = search_ex(m, inputs, 9);
    EXPECT_EQ(after.target_hex, before.target_hex);
    EXPECT_EQ(after.inputs_hex, before.inputs_hex);
    EXPECT_EQ(after.expression, before.expression);
    EXPECT_EQ(after.cover_hex, before.cover_hex);
    EXPECT_EQ(after.error_count, before.error_count);
    EXPECT_EQ(before.cover_hex.size(), static_cast<std::size_t>(2 * (side / 8)));
  }
}

TEST(Search, CoverHoldsEveryTargetRowAndOneTermPerPattern) {
  const RecurrenceMatrix m = random_matrix(160, 160, 0.4, 8);
  const std::vector<int> inputs{3, 50, 77};
  const Tokusin t = search_ex(m, inputs, 100);
  std::set<std::string> seen;
  for (const std::string& term : lines(t.expression)) EXPECT_TRUE(seen.insert(term).second);
  EXPECT_LE(seen.size(), 8u);
  int errors = 0;
  for (int r = 0; r < 160; ++r) {
    bool covered = false;
    for (int s = 0; s < 160 && !covered; ++s) {
      // Row r is covered when some target row s has the same three input values. As 160 is a
      // multiple of 8, no row is dropped from the recount.
      covered = m(s, 100) && m(s, 3) == m(r, 3) && m(s, 50) == m(r, 50) && m(s, 77) == m(r, 77);
    }
    errors += covered != m(r, 100);
  }
  EXPECT_EQ(t.error_count, errors);
}

}  // namespace
