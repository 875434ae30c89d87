/*
 * Flattens records into text cells for tables. cell_text picks the format by the type a Value
 * holds, and record_cells and record_names walk a record in the same order, so cells line up with
 * their header.
 */
#include "cli/record.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cmath>
#include <type_traits>

namespace rpcover::cli {

namespace {

std::string double_text(double v) {
  // fmt would print a NaN with its sign bit set as "-nan", so the one spelling is fixed here.
  if (std::isnan(v)) return "nan";
  // fmt's default for a double is the shortest text that reads back exactly.
  return fmt::format("{}", v);
}

}  // namespace

std::string cell_text(const Value& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return "";
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, double>) {
          return double_text(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<T, std::vector<std::int64_t>> ||
                             std::is_same_v<T, std::vector<std::string>>) {
          // An empty list gives an empty cell, just like a missing value.
          return fmt::format("{}", fmt::join(v, " "));
        } else {
          // The signed and unsigned integers end up here.
          return fmt::format("{}", v);
        }
      },
      value);
}

std::vector<std::string> record_cells(const Record& record) {
  std::vector<std::string> cells;
  cells.reserve(record.size());
  for (const Field& field : record) cells.push_back(cell_text(field.value));
  return cells;
}

std::vector<std::string> record_names(const Record& record) {
  std::vector<std::string> names;
  names.reserve(record.size());
  for (const Field& field : record) names.push_back(field.name);
  return names;
}

}  // namespace rpcover::cli
