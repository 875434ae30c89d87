/*
 * Turns a document, which is a list of tables plus parameters, into one string in the format asked
 * for. render picks one of three writers: delimited for CSV and TSV, table_text for reading on
 * screen, json_text for JSON. All of them take a table's layout from its records, so the delimited
 * and multi-row forms rely on the rows of one table having the same fields in the same order.
 */
#include "cli/output_writers.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <variant>
#include <vector>

#include "cli/errors.hpp"

namespace rpcover::cli {

namespace {

// Returns the record as a JSON object with its fields in order (NaN and missing values null).
nlohmann::ordered_json record_json(const Record& record) {
  // ordered_json keeps the order of insertion, where the plain json type would sort the names.
  // Starting from object() makes an empty record {} and not null.
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const Field& field : record) {
    object[field.name] = std::visit(
        [](const auto& v) -> nlohmann::ordered_json {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::monostate>) {
            return nullptr;
          } else if constexpr (std::is_same_v<T, double>) {
            // JSON has no notation for NaN or infinity, so infinite values become null too.
            if (!std::isfinite(v)) return nullptr;
            return v;
          } else {
            return v;
          }
        },
        field.value);
  }
  return object;
}

// Quotes inside a quoted cell are doubled: a "b" is written as "a ""b""".
std::string csv_cell(const std::string& cell) {
  if (cell.find_first_of(",\"\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

void append_line(std::string& out, const std::vector<std::string>& cells, char separator,
                 bool quote) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += separator;
    out += quote ? csv_cell(cells[i]) : cells[i];
  }
  out += '\n';
}

std::string delimited(const Document& document, char separator) {
  std::string out;
  bool first = true;
  for (const Table& table : document.tables) {
    // The header is read from the first row, so an empty table has none. Skipping it before the
    // separator also avoids a stray blank line.
    if (table.rows.empty()) continue;
    if (!first) out += '\n';
    first = false;
    const bool quote = separator == ',';
    append_line(out, record_names(table.rows.front()), separator, quote);
    for (const Record& row : table.rows) append_line(out, record_cells(row), separator, quote);
  }
  return out;
}

// Pads each column to its longest cell, counted in bytes. With "n" above "edges" the first column
// is 5 wide, so "n" gets 4 spaces and then the 2 that part the columns.
void aligned(std::string& out, const std::vector<std::vector<std::string>>& lines) {
  std::vector<std::size_t> widths;
  for (const auto& line : lines) {
    widths.resize(std::max(widths.size(), line.size()), 0);
    for (std::size_t i = 0; i < line.size(); ++i) widths[i] = std::max(widths[i], line[i].size());
  }
  for (const auto& line : lines) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (i > 0) text += "  ";
      text += line[i];
      // The last cell is left unpadded, so lines do not end in blanks.
      if (i + 1 < line.size()) text.append(widths[i] - line[i].size(), ' ');
    }
    out += text;
    out += '\n';
  }
}

std::string table_text(const Document& document) {
  std::string out;
  if (!document.parameters.empty()) {
    std::vector<std::string> settings;
    for (const Field& field : document.parameters) {
      settings.push_back(fmt::format("{}={}", field.name, cell_text(field.value)));
    }
    out += fmt::format("# {}\n", fmt::join(settings, " "));
  }
  for (const Table& table : document.tables) {
    if (table.rows.empty()) continue;
    // Parts the table from whatever precedes it, be it the parameter line or another table.
    if (!out.empty()) out += '\n';
    std::vector<std::vector<std::string>> lines;
    if (table.rows.size() == 1) {
      for (const Field& field : table.rows.front()) {
        lines.push_back({field.name, cell_text(field.value)});
      }
    } else {
      lines.push_back(record_names(table.rows.front()));
      for (const Record& row : table.rows) lines.push_back(record_cells(row));
    }
    aligned(out, lines);
  }
  return out;
}

std::string json_text(const Document& document) {
  nlohmann::ordered_json root = nlohmann::ordered_json::object();
  for (const Table& table : document.tables) {
    if (table.key.empty()) {
      for (const Record& row : table.rows) {
        const nlohmann::ordered_json fields = record_json(row);
        // Copied field by field into the root; if a name occurs twice, the later value replaces
        // the earlier one.
        for (const auto& item : fields.items()) root[item.key()] = item.value();
      }
      continue;
    }
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const Record& row : table.rows) rows.push_back(record_json(row));
    root[table.key] = std::move(rows);
  }
  if (!document.parameters.empty()) root["parameters"] = record_json(document.parameters);
  return root.dump(2) + "\n";
}

}  // namespace

Format parse_format(std::string_view name) {
  if (name == "table") return Format::table;
  if (name == "csv") return Format::csv;
  if (name == "tsv") return Format::tsv;
  if (name == "json") return Format::json;
  throw UsageError(fmt::format("--format: \"{}\" is not table, csv, tsv or json", name));
}

std::string render(const Document& document, Format format) {
  switch (format) {
    case Format::csv:
      return delimited(document, ',');
    case Format::tsv:
      return delimited(document, '\t');
    case Format::json:
      return json_text(document);
    // The table format leaves the switch for the return below. Without a default label, compilers
    // can warn when a new format has no case.
    case Format::table:
      break;
  }
  return table_text(document);
}

}  // namespace rpcover::cli
