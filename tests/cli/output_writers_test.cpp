/*
 * Renders small hand-built documents and compares the text with exact strings, or parses it back
 * and compares the values. A document holds parameters and named tables, and a table holds rows of
 * name and value pairs. CSV and TSV show the rows alone, the table format puts the parameters on a
 * leading # line, and JSON keeps everything under its names.
 */
#include "cli/output_writers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "cli/errors.hpp"
#include "cli/input_reader.hpp"

namespace rpcover::cli {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The values test number formatting: a NaN, a third that needs sixteen digits, and a magnitude
// that needs an exponent.
Document sample() {
  Document d;
  d.parameters = {{"norm", std::string("euclidean")}, {"theiler", std::uint64_t{1}}};
  d.tables.push_back({"windows",
                      {{{"start", std::uint64_t{0}}, {"RR", 0.1}, {"DET", kNaN}},
                       {{"start", std::uint64_t{5}}, {"RR", 1.0 / 3.0}, {"DET", 1e-300}}}});
  return d;
}

TEST(OutputWriters, DelimitedTablesHaveAHeaderRow) {
  EXPECT_EQ(render(sample(), Format::csv),
            "start,RR,DET\n0,0.1,nan\n5,0.3333333333333333,1e-300\n");
  EXPECT_EQ(render(sample(), Format::tsv),
            "start\tRR\tDET\n0\t0.1\tnan\n5\t0.3333333333333333\t1e-300\n");
}

TEST(OutputWriters, CsvQuotesCellsThatNeedIt) {
  Document d;
  d.tables.push_back({"", {{{"input", std::string("a,\"b\".txt")}, {"n", std::int64_t{-2}}}}});
  // The comma and the quotes force quoting, and each inner quote is doubled; the plain -2 stays
  // bare.
  EXPECT_EQ(render(d, Format::csv), "input,n\n\"a,\"\"b\"\".txt\",-2\n");
}

TEST(OutputWriters, TableListsOneRecordOneFieldALine) {
  Document d;
  d.parameters = {{"norm", std::string("maximum")}};
  d.tables.push_back({"", {{{"n", std::uint64_t{14}}, {"Lmax", 6.0}, {"ENTR", kNaN}}}});
  // A single record is listed downwards, with names padded to the longest (4) plus two spaces.
  EXPECT_EQ(render(d, Format::table), "# norm=maximum\n\nn     14\nLmax  6\nENTR  nan\n");
  // Two records switch to columns, each as wide as its longest cell plus two spaces, with no
  // padding after the last.
  EXPECT_EQ(render(sample(), Format::table),
            "# norm=euclidean theiler=1\n\n"
            "start  RR                  DET\n"
            "0      0.1                 nan\n"
            "5      0.3333333333333333  1e-300\n");
}

TEST(OutputWriters, JsonNamesEveryFieldAndReadsBackExactly) {
  Document d = sample();
  // The unnamed table's single record lands at the top level of the JSON object. The sum 0.1 + 0.2
  // is not the double 0.3, so rounded output would fail.
  d.tables.insert(d.tables.begin(),
                  {"", {{{"n", std::uint64_t{10}}, {"eps", 0.1 + 0.2}, {"rate", Value{}}}}});
  // A named table stays an array even with one record, hence the index 0 below.
  d.tables.push_back({"details", {{{"inputs", std::vector<std::int64_t>{3, 1}}, {"ok", true}}}});
  const nlohmann::json j = nlohmann::json::parse(render(d, Format::json));
  EXPECT_EQ(j["n"], 10);
  EXPECT_EQ(j["eps"].get<double>(), 0.1 + 0.2);
  EXPECT_TRUE(j["rate"].is_null());
  EXPECT_EQ(j["windows"][1]["RR"].get<double>(), 1.0 / 3.0);
  EXPECT_TRUE(j["windows"][0]["DET"].is_null());
  EXPECT_EQ(j["windows"][1]["DET"].get<double>(), 1e-300);
  EXPECT_EQ(j["details"][0]["inputs"], nlohmann::json({3, 1}));
  EXPECT_EQ(j["parameters"]["norm"], "euclidean");
  // Key order is the record's.
  const std::string text = render(d, Format::json);
  // Order is checked in the text because nlohmann::json sorts its keys when parsing.
  EXPECT_LT(text.find("\"n\""), text.find("\"eps\""));
  EXPECT_LT(text.find("\"windows\""), text.find("\"parameters\""));
}

TEST(OutputWriters, CsvReadsBackThroughTheInputReader) {
  ReaderOptions options;
  options.columns = {"RR"};
  Document d;
  d.tables.push_back({"rows", {}});
  std::vector<double> values;
  for (int k = 1; k < 50; ++k) {
    // Powers of 0.7 divided by 3 fill the digits of a double, so any lost precision shows up in
    // the exact comparison.
    values.push_back(std::pow(0.7, k) / 3.0);
    d.tables[0].rows.push_back({{"k", std::int64_t{k}}, {"RR", values.back()}});
  }
  EXPECT_EQ(parse_columns(render(d, Format::csv), "out.csv", options).columns.front(), values);
}

TEST(OutputWriters, FormatNames) {
  EXPECT_EQ(parse_format("json"), Format::json);
  EXPECT_THROW(parse_format("xml"), UsageError);
}

}  // namespace
}  // namespace rpcover::cli
