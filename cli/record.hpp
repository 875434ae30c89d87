#pragma once

// The one shape every result takes before it is written: an ordered list of named values (a
// record), records gathered into tables, tables and the run's parameters into a document.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rpcover::cli {

// A value of a record; std::monostate is a missing value (JSON null). A double NaN is written
// as null in JSON and as "nan" in the text formats.
using Value = std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string,
                           std::vector<std::int64_t>, std::vector<std::string>>;

struct Field {
  std::string name;
  Value value;
};

// One result: a row of a table, an object of JSON.
using Record = std::vector<Field>;

// Rows of the same fields. A table with an empty key holds one record whose fields are the
// top level of the JSON document; otherwise the rows are a JSON array under `key`.
struct Table {
  std::string key;
  std::vector<Record> rows;
};

// What a subcommand writes: its tables and the settings that produced them.
struct Document {
  std::vector<Table> tables;
  Record parameters;
};

// Returns the value as one cell of a text table: doubles in the shortest form that reads back
// to the same double, NaN as "nan", a missing value as "", lists space-separated.
std::string cell_text(const Value& value);

// Returns the record's values as the cells of one table row.
std::vector<std::string> record_cells(const Record& record);

// Returns the field names of a record, the header row of its table.
std::vector<std::string> record_names(const Record& record);

}  // namespace rpcover::cli
