/*
 * Feeds literal texts to parse_columns and compares the names and values, or the exact error
 * message, with what is expected. Most checks are tables run in one loop, where SCOPED_TRACE tells
 * which row failed. The source name passed along is only a label that has to come back in the
 * result or at the head of a message. The one test that goes through read_columns uses a path that
 * is expected not to exist.
 */
#include "cli/input_reader.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "cli/errors.hpp"

namespace rpcover::cli {
namespace {

// One input and what it must parse to. The inner vectors of expected are columns, not rows, in the
// order in which the columns were asked for; with no column asked for, the first one is read.
struct GoodCase {
  const char* name;
  std::string text;
  std::vector<std::string> columns;
  // 0 leaves the reader to find the delimiter from the text; another value forces it.
  char delimiter;
  // A column without a header name goes by its number, counted from 1.
  std::vector<std::string> names;
  std::vector<std::vector<double>> expected;
};

TEST(InputReader, ReadsEveryLayout) {
  // In "header by name", y is the third field and x the second, so asking for y, then x gives {2,
  // 4} and {1, 3}, and the quotes are no part of the name. The byte-order mark is a literal of its
  // own because a hex escape takes in the hex digits that follow it: \xBF directly before 7 would
  // be read as one escape.
  const std::vector<GoodCase> cases = {
      {"one per line", "1\n2.5\n-3e-2\n", {}, 0, {"1"}, {{1, 2.5, -0.03}}},
      {"no final newline", "1\n2", {}, 0, {"1"}, {{1, 2}}},
      {"crlf, comments, blanks",
       "# made by hand\r\n1\r\n\r\n  # another\r\n2\r\n",
       {},
       0,
       {"1"},
       {{1, 2}}},
      {"blanks, second column", "1 10\n2\t 20\n  3   30  \n", {"2"}, 0, {"2"}, {{10, 20, 30}}},
      {"commas with spaces", "1, 10\n2 ,20\n", {"2", "1"}, 0, {"2", "1"}, {{10, 20}, {1, 2}}},
      {"semicolons", "1;10\n2;20\n", {"2"}, 0, {"2"}, {{10, 20}}},
      {"tabs", "1\t10\n2\t20\n", {"2"}, 0, {"2"}, {{10, 20}}},
      {"header by name",
       "time,\"x\",y\n0,1,2\n1,3,4\n",
       {"y", "x"},
       0,
       {"y", "x"},
       {{2, 4}, {1, 3}}},
      {"header, default column", "x y\n5 6\n", {}, 0, {"x"}, {{5}}},
      {"forced delimiter", "1|2\n3|4\n", {"2"}, '|', {"2"}, {{2, 4}}},
      {"forced blanks keep commas out", "1 2\n3 4\n", {"2"}, ' ', {"2"}, {{2, 4}}},
      {"plus sign and forms", "+1\n.5\n5.\n1E3\n-0\n", {}, 0, {"1"}, {{1, 0.5, 5, 1000, -0.0}}},
      {"underflow reads as zero", "1e-400\n", {}, 0, {"1"}, {{0}}},
      {"utf-8 byte-order mark, no header",
       "\xEF\xBB\xBF"
       "7\n8\n",
       {},
       0,
       {"1"},
       {{7, 8}}},
      {"utf-8 byte-order mark, header",
       "\xEF\xBB\xBF"
       "YEAR,v\n1,2\n",
       {"YEAR"},
       0,
       {"YEAR"},
       {{1}}},
      {"cr-only line ends", "# old\r1\r\r2\r3", {}, 0, {"1"}, {{1, 2, 3}}},
      // pandas' to_csv with its index: the index column has no name.
      {"header with an unnamed index column",
       ",co2\n1958-03-29,316.1\n1958-04-05,317.3\n",
       {"co2"},
       0,
       {"co2"},
       {{316.1, 317.3}}},
      {"unnamed index column by number",
       ",a,b\n0,5,6\n1,7,8\n",
       {"1", "b"},
       0,
       {"1", "b"},
       {{0, 1}, {6, 8}}},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderOptions options;
    options.columns = c.columns;
    options.delimiter = c.delimiter;
    const InputColumns input = parse_columns(c.text, "data.txt", options);
    EXPECT_EQ(input.source, "data.txt");
    EXPECT_EQ(input.names, c.names);
    EXPECT_EQ(input.columns, c.expected);
  }
}

struct BadCase {
  // Built with the s suffix where it holds a NUL byte; made from a plain literal, the string would
  // end at that byte.
  std::string text;
  std::vector<std::string> columns;
  // The whole text of the DataError: the source, then the line and field counted from 1 where the
  // fault has a place, then the reason.
  std::string message;
};

TEST(InputReader, NamesFileLineAndFieldOfEveryFault) {
  using namespace std::string_literals;
  const std::vector<BadCase> cases = {
      {"1\n2\n1.2.3\n", {}, R"(data.txt:3:1: "1.2.3" is not a number)"},
      {"1.2.3\n", {}, R"(data.txt:1:1: "1.2.3" is not a number)"},
      {"# c\n1 2\n3 x\n", {"2"}, R"(data.txt:3:2: "x" is not a number)"},
      {"1\ninf\n", {}, R"(data.txt:2:1: "inf" is not finite)"},
      {"1\nnan\n", {}, R"(data.txt:2:1: "nan" is not finite)"},
      {"1\n1e999\n", {}, R"(data.txt:2:1: "1e999" is not finite)"},
      {"1\n++1\n", {}, R"(data.txt:2:1: "++1" is not a number)"},
      {"1\n0x10\n", {}, R"(data.txt:2:1: "0x10" is not a number)"},
      {"1,2\n3,,\n", {}, "data.txt:2:3: row has 3 values, line 1 has 2"},
      {"1,2,3\n4,5\n", {}, "data.txt:2:3: row has 2 values, line 1 has 3"},
      {"1,2\n,4\n", {}, "data.txt:2:1: empty value"},
      {",4\n1,2\n", {}, "data.txt:1:1: empty value"},
      {",\n1,2\n", {}, "data.txt:1:1: empty value"},
      {"", {}, "data.txt: no data (the input is empty or only comments)"},
      {"# only\n\n  \n", {}, "data.txt: no data (the input is empty or only comments)"},
      {"x,y\n", {}, "data.txt: no data after the header line"},
      {"1 2\n", {"3"}, "data.txt: column 3 does not exist: the input has 2 columns"},
      {"1\n", {"z"}, R"(data.txt: no column named "z": the input has no header line)"},
      {"a b\n1 2\n", {"c"}, R"(data.txt: no column named "c" (columns: a, b))"},
      {"1\r2\rx\r", {}, R"(data.txt:3:1: "x" is not a number)"},
      {"1\n2\r\n3\rx\n", {}, R"(data.txt:4:1: "x" is not a number)"},
      {"1\n2\n3x\0y\n"s, {}, "data.txt:3: not a text file (it holds the control byte 0x00)"},
      {"\x89PNG\r\n\x1a\n", {}, "data.txt:2: not a text file (it holds the control byte 0x1a)"},
      {"1\nab\x0b\n", {}, R"(data.txt:2:1: "ab\x0b" is not a number)"},
      {"a,b\fc\n1,2\n", {"z"}, R"(data.txt: no column named "z" (columns: a, b\x0cc))"},
      {"\xFF\xFE"
       "1\0\n\0"s,
       {},
       "data.txt: the input is UTF-16 text (it starts with a UTF-16 byte-order mark): save it as "
       "UTF-8 or ASCII"},
      {"\xFE\xFF"
       "\0"
       "1"s,
       {},
       "data.txt: the input is UTF-16 text (it starts with a UTF-16 byte-order mark): save it as "
       "UTF-8 or ASCII"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.text);
    ReaderOptions options;
    options.columns = c.columns;
    try {
      parse_columns(c.text, "data.txt", options);
      ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
      // The message is a std::string, so this compares characters and not pointers.
      EXPECT_EQ(e.what(), c.message);
    }
  }
  // Columns count from 1. Asking for 0 is a fault of the request, whatever the data, so it raises
  // UsageError and stays out of the table, whose loop catches DataError.
  ReaderOptions zero;
  zero.columns = {"0"};
  EXPECT_THROW(parse_columns("1\n", "data.txt", zero), UsageError);
}

// With missing samples asked for, each missing token or interior blank line is one NaN sample
// in its place; everything else reads as without the option.
TEST(InputReader, ReadsMissingSamplesInTheirPlace) {
  const double N = std::numeric_limits<double>::quiet_NaN();
  // Position decides whether a blank line counts: "1\n\n  \n2\r\n\r\n3\n" gives 1, N, N, 2, N, 3,
  // while blank lines before the first data row, right after the header or at the end give no
  // sample. In a text of several columns, one blank line puts a NaN into each column asked for.
  const std::vector<GoodCase> cases = {
      {"NA, NaN in any case",
       "1\nNA\nnan\nNaN\nna\nNAN\n2\n",
       {},
       0,
       {"1"},
       {{1, N, N, N, N, N, 2}}},
      {"empty fields of a csv",
       ",co2\n1958-03-29,316.1\n1958-04-05,\n1958-04-12, \n1958-04-19,317.6\n",
       {"co2"},
       0,
       {"co2"},
       {{316.1, N, N, 317.6}}},
      {"empty first field", ",4\n1,2\n", {"1", "2"}, 0, {"1", "2"}, {{N, 1}, {4, 2}}},
      {"interior blank lines", "1\n\n  \n2\r\n\r\n3\n", {}, 0, {"1"}, {{1, N, N, 2, N, 3}}},
      {"blank lines around the data", "\n# c\n\n1\n2\n\n\n", {}, 0, {"1"}, {{1, 2}}},
      {"blank line after the header", "x\n\n1\n\n2\n", {}, 0, {"x"}, {{1, N, 2}}},
      {"blank row of several columns",
       "1 2\n\n3 4\n",
       {"2", "1"},
       0,
       {"2", "1"},
       {{2, N, 4}, {1, N, 3}}},
      {"a first row all missing is data", "NA\n1\n", {}, 0, {"1"}, {{N, 1}}},
      {"comments are no samples", "1\n# gap\n2\n", {}, 0, {"1"}, {{1, 2}}},
  };
  // NaN compares unequal: compare the columns with their NaNs written out.
  const auto text_of = [](const std::vector<std::vector<double>>& columns) {
    std::string text;
    for (const auto& column : columns) {
      // The {} format writes the shortest text that reads back to the same double, so different
      // numbers never give equal text.
      for (double v : column) text += std::isnan(v) ? "NaN " : fmt::format("{} ", v);
      // The bar closes a column, so a value in the wrong column shows: {{1, 2}, {}} gives "1 2 | |
      // ", {{1}, {2}} gives "1 | 2 | ".
      text += "| ";
    }
    return text;
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderOptions options;
    options.columns = c.columns;
    options.missing = true;
    const InputColumns input = parse_columns(c.text, "data.txt", options);
    EXPECT_EQ(input.names, c.names);
    EXPECT_EQ(text_of(input.columns), text_of(c.expected));
  }
  // The option does not loosen the other rules: inf and -nan are still refused, and so is a row of
  // the wrong length, even where it holds NA or empty fields.
  ReaderOptions options;
  options.missing = true;
  for (const auto& [text, message] : std::vector<std::pair<std::string, std::string>>{
           {"1\ninf\n", R"(data.txt:2:1: "inf" is not finite)"},
           {"1\n-nan\n", R"(data.txt:2:1: "-nan" is not finite)"},
           {"1\nNA x\n", "data.txt:2:2: row has 2 values, line 1 has 1"},
           {"1,2\n3,,\n", "data.txt:2:3: row has 3 values, line 1 has 2"}}) {
    try {
      parse_columns(text, "data.txt", options);
      ADD_FAILURE() << "no error for " << text;
    } catch (const DataError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

TEST(InputReader, DelimiterNames) {
  EXPECT_EQ(parse_delimiter("tab"), '\t');
  EXPECT_EQ(parse_delimiter("space"), ' ');
  EXPECT_EQ(parse_delimiter(";"), ';');
  // Apart from the names, a delimiter is exactly one character, so longer and empty texts are
  // refused.
  EXPECT_THROW(parse_delimiter("ab"), UsageError);
  EXPECT_THROW(parse_delimiter(""), UsageError);
}

// Every double, written in its shortest round-trip form, reads back to the same bits.
TEST(InputReader, ReadsShortestFormsBackExactly) {
  std::mt19937_64 engine(17);
  // The edges of the range come first: the smallest normal, the smallest subnormal and the largest
  // finite double.
  std::vector<double> values = {std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::max(), 0.1, 1.0 / 3.0};
  for (int k = 0; k < 20000; ++k) {
    // Random bits, unlike random values from a range, spread over all exponents and both signs.
    // The fixed seed repeats the same patterns on every run.
    const std::uint64_t bits = engine();
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    // About 1 pattern in 2048 has all exponent bits set and is an infinity or NaN, which the
    // reader would refuse.
    if (std::isfinite(v)) values.push_back(v);
  }
  std::string text;
  for (double v : values) text += fmt::format("{}\n", v);
  const InputColumns input = parse_columns(text, "random");
  // Has to hold before the loop uses one index for both vectors.
  ASSERT_EQ(input.columns.front().size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Comparing bytes also tells 0 from -0, which == does not.
    EXPECT_EQ(std::memcmp(&input.columns.front()[i], &values[i], sizeof(double)), 0) << values[i];
  }
}

TEST(InputReader, MissingFileIsADataError) {
  try {
    read_columns("/nonexistent/data.txt");
    ADD_FAILURE() << "no error";
  } catch (const DataError& e) {
    // The tail is the system's own text for the error, so the cause of the failed open must reach
    // the message.
    EXPECT_STREQ(e.what(), "/nonexistent/data.txt: cannot open: No such file or directory");
  }
}

}  // namespace
}  // namespace rpcover::cli
