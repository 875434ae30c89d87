#pragma once

// Writing a whole buffer to a file descriptor.

#include <string_view>

namespace rpcover {

// Writes every byte of `bytes` to the descriptor `fd`, going on after short
// writes and interrupted calls. Returns true when all were written; false at
// the first failed write, with errno telling why (ENOSPC when the system
// accepted no byte without naming a reason). Some bytes may be written then.
bool write_all(int fd, std::string_view bytes);

}  // namespace rpcover
