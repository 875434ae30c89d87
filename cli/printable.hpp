#pragma once

// Text from files and command lines made safe to echo inside a one-line message.

#include <string>
#include <string_view>

namespace rpcover::cli {

// Returns `text` with every control byte (below 0x20, and 0x7f) written as an escape: \n, \r
// and \t by name, every other one as \xNN (a NUL byte as \x00). Other bytes, UTF-8 included,
// are kept as they are.
std::string printable(std::string_view text);

}  // namespace rpcover::cli
