/*
 * Escapes control bytes one at a time, so echoed text cannot break a line.
 */
#include "cli/printable.hpp"

#include <fmt/format.h>

namespace rpcover::cli {

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes such as 0xC3 would be negative and wrongly count as below
    // 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      out.push_back(c);
    } else if (c == '\n') {
      out.append("\\n");
    } else if (c == '\r') {
      out.append("\\r");
    } else if (c == '\t') {
      out.append("\\t");
    } else {
      out.append(fmt::format("\\x{:02x}", byte));
    }
  }
  return out;
}

}  // namespace rpcover::cli
