#pragma once

// Renders a document as an aligned table, CSV, TSV or JSON.

#include <string>
#include <string_view>

#include "cli/record.hpp"

namespace rpcover::cli {

enum class Format { table, csv, tsv, json };

// Returns the format called `name` ("table", "csv", "tsv", "json"); throws UsageError otherwise.
Format parse_format(std::string_view name);

// Returns the document as text ending in a newline.
// - json: one object: the fields of the key-less table at the top level, every other table as
//   an array of objects under its key, then "parameters".
// - csv, tsv: each table as a header row and one row per record (CSV cells quoted where they
//   hold a comma, a quote or a newline); tables are separated by a blank line; the parameters
//   are left out.
// - table: the parameters as '#' comment lines, then each table with aligned columns; a table
//   of one record is listed one field a line, "name  value".
std::string render(const Document& document, Format format);

}  // namespace rpcover::cli
