#pragma once

// Output files written whole or not at all.

#include <functional>
#include <string>
#include <string_view>

namespace rpcover::cli {

// Writes the file `path` through `write`, which gets the name of a fresh temporary file in the
// same folder; once `write` returns, that file is renamed to `path` (with the permissions a new
// file would get). If `write` throws, the rename fails or the command is being interrupted, the
// temporary file is removed, an earlier file at `path` is left as it was, and DataError (or the
// exception of `write`) is thrown. A symbolic link is followed: its final target is replaced
// and the link kept. A file that exists and is not regular (a device, a pipe) is handed to
// `write` itself, to be written into. Throws DataError before writing when `path` is a
// directory or a file the command has read (see input_files.hpp).
void write_atomically(const std::string& path,
                      const std::function<void(const std::string& temporary)>& write);

// Writes `text` to the file `path` as write_atomically does, or to standard output when `path`
// is "" or "-". Throws DataError naming the file and the reason on failure.
void write_output(const std::string& path, std::string_view text);

}  // namespace rpcover::cli
