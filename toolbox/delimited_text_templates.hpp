#pragma once

// Definitions of the member templates C::string2vector and C::string2matrix;
// included by toolbox/toolbox.hpp after the class.

#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace rpcover::detail {

// Reads one T from the start of field by formatted extraction in the classic
// locale. The value starts as T{}, so a field that fails before any
// conversion (empty or blank) still yields 0 or "".
template <class T>
T extract_csv_field(const std::string& field) {
  std::istringstream in(field);
  in.imbue(std::locale::classic());
  T value{};
  in >> value;
  return value;
}

// Returns whether text holds something after its last `terminator` other
// than a lone carriage return (the rest of a CR LF line end).
inline bool has_unterminated_field(const std::string& text, char terminator) {
  const std::size_t last = text.rfind(terminator);
  const std::size_t start = last == std::string::npos ? 0 : last + 1;
  const std::size_t left = text.size() - start;
  return left > 1 || (left == 1 && text.back() != '\r');
}

}  // namespace rpcover::detail

template <class T>
std::vector<T> C::string2vector(std::string text) {
  std::vector<T> result;
  std::string field;
  for (char b : text) {
    if (b == ',' || b == '\n') {
      result.push_back(rpcover::detail::extract_csv_field<T>(field));
      field.clear();
    } else {
      field += b;
    }
  }
  return result;
}

template <class T>
std::vector<std::vector<T>> C::string2matrix(std::string text) {
  std::vector<std::vector<T>> rows;
  for (std::string& line : split(text, '\n')) {
    // The last field of a line counts without a ',' behind it.
    if (rpcover::detail::has_unterminated_field(line, ',')) {
      line += ',';
    }
    rows.push_back(string2vector<T>(line));
  }
  return rows;
}
