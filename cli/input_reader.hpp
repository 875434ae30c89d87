#pragma once

// Reads the numeric columns of a text file: one sample per line, or several columns separated
// by blanks, commas, semicolons or tabs; '#' comment lines and blank lines are skipped, and a
// first line of names is a header.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rpcover::cli {

// How the input is split and which of its columns are kept.
struct ReaderOptions {
  // 0: detected from the first line that is not a comment (a tab, else a semicolon, else a
  // comma, else runs of blanks); ' ': runs of blanks and tabs; any other character: that one.
  char delimiter = 0;
  // The columns to keep, each a 1-based index or a header name; empty keeps column 1.
  std::vector<std::string> columns;
  // Read missing samples as NaN rather than refuse them: an empty field, NA or NaN (any case),
  // and a blank line between two rows of data (a row of missing samples; blank lines before the
  // first row and after the last are skipped).
  bool missing = false;
};

// The kept columns, in the order asked for, all of the same length.
struct InputColumns {
  std::string source;              // the file's name as messages show it
  std::vector<std::string> names;  // header name of each kept column, else its 1-based index
  std::vector<std::vector<double>> columns;  // the samples of each kept column
};

// Returns the delimiter character `name` stands for: "tab" or "\t", "space" or "whitespace"
// (runs of blanks, returned as ' '), or any single character. Throws UsageError otherwise.
char parse_delimiter(std::string_view name);

// Returns the columns of `text`; `source` names it in messages. Throws DataError with a
// one-line message "SOURCE:LINE:FIELD: ..." (line and field 1-based) for a value that is not a
// number or not finite, an empty value between two delimiters, and a row with a different
// number of values than the first (with options.missing, a missing sample is NaN instead: see
// ReaderOptions); "SOURCE: ..." for an input without data and for a column
// that does not exist. Throws UsageError for a column index of 0.
InputColumns parse_columns(std::string_view text, std::string_view source,
                           const ReaderOptions& options = {});

// Returns every byte of the file at `path`, or of standard input for "-" or "". Throws
// DataError naming the file and the reason when it cannot be read.
std::string read_source(const std::string& path);

// Returns the name messages use for `path`: "stdin" for "-" or "", else the path.
std::string source_name(const std::string& path);

// Returns parse_columns(read_source(path), source_name(path), options).
InputColumns read_columns(const std::string& path, const ReaderOptions& options = {});

}  // namespace rpcover::cli
