#pragma once

// The files the command has read, so that an output never replaces one of them.

#include <sys/stat.h>

namespace rpcover::cli {

// Remembers the file open as `fd` (by device and inode) when it is a regular file; anything
// else (a pipe, a terminal) is not a file an output could replace.
void remember_input_file(int fd);

// Returns whether `info` is the status of a file remembered by remember_input_file.
bool is_input_file(const struct stat& info);

}  // namespace rpcover::cli
