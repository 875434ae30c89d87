// Fuzz target of the input reader: any bytes give columns of one length holding finite
// values (or NaN for a missing sample, when asked to read them), or one DataError or
// UsageError line; nothing else may escape.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "cli/errors.hpp"
#include "cli/input_reader.hpp"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "reader fuzz: %s\n", what);
  std::abort();
}

// A message is one line without control characters.
void check_message(std::string_view message) {
  if (message.empty()) fail("empty message");
  for (const char c : message) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) fail("control byte in a message");
  }
}

}  // namespace

// The first byte chooses the delimiter, the columns and whether missing samples are read; the
// rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  rpcover::cli::ReaderOptions options;
  constexpr char kDelimiters[] = {0, ' ', ',', ';', '\t', '|'};
  options.delimiter = kDelimiters[data[0] % 6];
  if ((data[0] >> 3) % 4 == 1) options.columns = {"2"};
  if ((data[0] >> 3) % 4 == 2) options.columns = {"x", "1"};
  if ((data[0] >> 3) % 4 == 3) options.columns = {"3", "3"};
  options.missing = ((data[0] >> 5) & 1) != 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    const rpcover::cli::InputColumns input = parse_columns(text, "fuzz", options);
    if (input.columns.empty() || input.names.size() != input.columns.size()) fail("shape");
    for (const auto& column : input.columns) {
      if (column.size() != input.columns.front().size() || column.empty()) fail("lengths");
      for (const double v : column) {
        if (!std::isfinite(v) && !(options.missing && std::isnan(v))) {
          fail("a value that is not finite");
        }
      }
    }
  } catch (const rpcover::cli::DataError& e) {
    check_message(e.what());
  } catch (const rpcover::cli::UsageError& e) {
    check_message(e.what());
  }
  return 0;
}
