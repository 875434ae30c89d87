#include "cli/input_reader.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fast_float/fast_float.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "cli/errors.hpp"
#include "cli/input_files.hpp"
#include "cli/printable.hpp"

namespace rpcover::cli {

namespace {

constexpr double kMissingSample = std::numeric_limits<double>::quiet_NaN();

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (is_blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits `line` (already trimmed) into `fields`, reusing its storage.
void split(std::string_view line, char delimiter, std::vector<std::string_view>& fields) {
  fields.clear();
  if (delimiter == ' ') {
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && is_blank(line[i])) ++i;
      const std::size_t start = i;
      while (i < line.size() && !is_blank(line[i])) ++i;
      if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t end = line.find(delimiter, start);
    fields.push_back(trim(line.substr(start, end == std::string_view::npos ? end : end - start)));
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

char detect_delimiter(std::string_view line) {
  for (char c : {'\t', ';', ','}) {
    if (line.find(c) != std::string_view::npos) return c;
  }
  return ' ';
}

enum class Parsed { number, not_number, not_finite };

// Parses the whole of `field` as a decimal or hexadecimal-free floating value; a leading '+'
// is accepted.
Parsed parse_value(std::string_view field, double& value) {
  const char* begin = field.data();
  const char* end = begin + field.size();
  if (begin != end && *begin == '+') {
    ++begin;
    if (begin != end && (*begin == '+' || *begin == '-')) return Parsed::not_number;
  }
  if (begin == end) return Parsed::not_number;
  const auto result = fast_float::from_chars(begin, end, value);
  if (result.ptr != end) return Parsed::not_number;
  if (result.ec == std::errc::result_out_of_range) {
    // Overflow is not finite; an underflow to zero or a subnormal is a fine value.
    return std::isfinite(value) && std::abs(value) < 1 ? Parsed::number : Parsed::not_finite;
  }
  if (result.ec != std::errc()) return Parsed::not_number;
  return std::isfinite(value) ? Parsed::number : Parsed::not_finite;
}

// Whether `field` stands for a missing sample: empty, NA or NaN in any case.
bool is_missing(std::string_view field) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  std::string low;
  for (char c : field.substr(0, 4)) low.push_back(lower(c));
  return field.empty() || (field.size() <= 3 && (low == "na" || low == "nan"));
}

// A header field: not a number and not starting the way a number does, so that a typo such
// as "1.2.3" in the first row is reported rather than taken for a name.
bool looks_like_name(std::string_view field) {
  if (field.empty()) return false;
  const char c = field.front();
  if ((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-') return false;
  double ignored = 0;
  return parse_value(field, ignored) == Parsed::not_number;
}

// Whether the first row is a header: every field a name, except that the first may be empty
// (the unnamed index column that pandas writes, ",co2"), as long as some field is a name.
bool is_header(const std::vector<std::string_view>& fields) {
  const std::size_t skip = fields.size() > 1 && fields.front().empty() ? 1 : 0;
  return std::all_of(fields.begin() + static_cast<std::ptrdiff_t>(skip), fields.end(),
                     looks_like_name);
}

std::string unquote(std::string_view name) {
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
    name = name.substr(1, name.size() - 2);
  }
  return std::string(name);
}

// Returns the end of the line starting at `pos`: the first LF or CR, or the end of `text`.
std::size_t line_end(std::string_view text, std::size_t pos) {
  const auto found = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(pos), text.end(),
                                  [](char c) { return c == '\n' || c == '\r'; });
  return static_cast<std::size_t>(found - text.begin());
}

// A byte no text file holds: a control character other than tab, LF, VT, FF and CR.
bool is_binary(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && (byte < '\t' || byte > '\r')) || byte == 0x7f;
}

// Returns `text` without a leading UTF-8 byte-order mark. Throws DataError for a UTF-16 one.
std::string_view without_byte_order_mark(std::string_view text, std::string_view source) {
  if (text.starts_with("\xEF\xBB\xBF")) return text.substr(3);
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
    throw DataError(fmt::format(
        "{}: the input is UTF-16 text (it starts with a UTF-16 byte-order mark): save it as "
        "UTF-8 or ASCII",
        source));
  }
  return text;
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Returns the 0-based field index of every asked column.
std::vector<std::size_t> resolve_columns(const std::vector<std::string>& asked,
                                         const std::vector<std::string>& header, std::size_t width,
                                         std::string_view source) {
  std::vector<std::size_t> indices;
  if (asked.empty()) return {0};
  for (const std::string& column : asked) {
    if (all_digits(column)) {
      const unsigned long long number = std::strtoull(column.c_str(), nullptr, 10);
      if (number == 0) {
        throw UsageError("--column 0: columns are counted from 1");
      }
      if (number > width) {
        throw DataError(fmt::format("{}: column {} does not exist: the input has {} column{}",
                                    source, column, width, width == 1 ? "" : "s"));
      }
      indices.push_back(static_cast<std::size_t>(number - 1));
      continue;
    }
    const auto found = std::find(header.begin(), header.end(), column);
    if (found == header.end()) {
      if (header.empty()) {
        throw DataError(fmt::format("{}: no column named \"{}\": the input has no header line",
                                    source, printable(column)));
      }
      throw DataError(fmt::format("{}: no column named \"{}\" (columns: {})", source,
                                  printable(column),
                                  printable(fmt::format("{}", fmt::join(header, ", ")))));
    }
    indices.push_back(static_cast<std::size_t>(found - header.begin()));
  }
  return indices;
}

}  // namespace

char parse_delimiter(std::string_view name) {
  if (name == "tab" || name == "\\t" || name == "\t") return '\t';
  if (name == "space" || name == "whitespace" || name == " ") return ' ';
  if (name.size() == 1 && name[0] != '#' && name[0] != '\n' && name[0] != '\r') return name[0];
  throw UsageError(
      fmt::format("--delimiter: \"{}\" is not one character, \"tab\" or \"space\"", name));
}

InputColumns parse_columns(std::string_view text, std::string_view source,
                           const ReaderOptions& options) {
  InputColumns input;
  input.source = std::string(source);
  char delimiter = options.delimiter;
  std::vector<std::string_view> fields;
  std::vector<std::size_t> kept;
  std::size_t width = 0;      // values per row, set by the first row
  std::size_t first_row = 0;  // line number of the first row
  bool started = false;
  std::size_t line_number = 0;
  std::size_t blank_rows = 0;  // blank lines since the last row of data
  text = without_byte_order_mark(text, source);
  std::size_t pos = 0;
  while (pos < text.size()) {
    // A line ends at LF, CR LF or a lone CR (old Mac files).
    const std::size_t end = line_end(text, pos);
    const std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++pos;
    ++line_number;
    const auto binary = std::find_if(raw.begin(), raw.end(), is_binary);
    if (binary != raw.end()) {
      throw DataError(fmt::format("{}:{}: not a text file (it holds the control byte 0x{:02x})",
                                  source, line_number, static_cast<unsigned char>(*binary)));
    }
    const std::string_view line = trim(raw);
    if (line.empty() && options.missing && started && !input.columns.front().empty()) {
      ++blank_rows;  // missing samples once a row of data follows
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    if (delimiter == 0) delimiter = detect_delimiter(line);
    split(line, delimiter, fields);
    if (!started) {
      started = true;
      width = fields.size();
      first_row = line_number;
      std::vector<std::string> header;
      const bool all_missing =
          options.missing && std::all_of(fields.begin(), fields.end(), is_missing);
      if (!all_missing && is_header(fields)) {
        for (std::string_view f : fields) header.push_back(unquote(f));
      }
      kept = resolve_columns(options.columns, header, width, source);
      input.columns.resize(kept.size());
      for (std::size_t k : kept) {
        input.names.push_back(header.empty() || header[k].empty() ? std::to_string(k + 1)
                                                                  : header[k]);
      }
      if (!header.empty()) continue;
    }
    for (; blank_rows > 0; --blank_rows) {
      for (std::vector<double>& column : input.columns) column.push_back(kMissingSample);
    }
    if (fields.size() != width) {
      throw DataError(fmt::format("{}:{}:{}: row has {} value{}, line {} has {}", source,
                                  line_number, std::min(fields.size(), width) + 1, fields.size(),
                                  fields.size() == 1 ? "" : "s", first_row, width));
    }
    for (std::size_t c = 0; c < kept.size(); ++c) {
      const std::string_view field = fields[kept[c]];
      double value = 0;
      if (options.missing && is_missing(field)) {
        input.columns[c].push_back(kMissingSample);
        continue;
      }
      switch (parse_value(field, value)) {
        case Parsed::number:
          input.columns[c].push_back(value);
          break;
        case Parsed::not_finite:
          throw DataError(fmt::format("{}:{}:{}: \"{}\" is not finite", source, line_number,
                                      kept[c] + 1, printable(field)));
        case Parsed::not_number:
          if (field.empty()) {
            throw DataError(fmt::format("{}:{}:{}: empty value", source, line_number, kept[c] + 1));
          }
          throw DataError(fmt::format("{}:{}:{}: \"{}\" is not a number", source, line_number,
                                      kept[c] + 1, printable(field)));
      }
    }
  }
  if (!started) {
    throw DataError(fmt::format("{}: no data (the input is empty or only comments)", source));
  }
  if (input.columns.front().empty()) {
    throw DataError(fmt::format("{}: no data after the header line", source));
  }
  return input;
}

std::string source_name(const std::string& path) {
  return path.empty() || path == "-" ? "stdin" : path;
}

std::string read_source(const std::string& path) {
  const bool standard_input = path.empty() || path == "-";
  const int fd = standard_input ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    throw DataError(fmt::format("{}: cannot open: {}", path, std::strerror(errno)));
  }
  remember_input_file(fd);
  std::string text;
  std::size_t used = 0;
  struct stat info {};
  // A regular file is read into a buffer of its size (plus one byte to see the end at once).
  const bool sized = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  text.resize(sized ? static_cast<std::size_t>(info.st_size) + 1 : std::size_t{1} << 16);
  while (true) {
    if (used == text.size()) text.resize(text.size() * 2);
    const ssize_t got = ::read(fd, text.data() + used, text.size() - used);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      if (!standard_input) ::close(fd);
      throw DataError(fmt::format("{}: cannot read: {}", source_name(path), std::strerror(error)));
    }
    used += static_cast<std::size_t>(got);
  }
  if (!standard_input) ::close(fd);
  text.resize(used);
  return text;
}

InputColumns read_columns(const std::string& path, const ReaderOptions& options) {
  return parse_columns(read_source(path), source_name(path), options);
}

}  // namespace rpcover::cli
