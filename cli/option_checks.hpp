#pragma once

// Checks of option values shared by the subcommands.

#include <string>

#include <CLI/CLI.hpp>

namespace rpcover::cli {

// Refuses a value written with a leading '-' ("must be 0 or more, not -1", as the Python
// package says), which an unsigned option would otherwise take modulo 2^64.
const CLI::Validator& not_negative();

// Returns whether the outputs `a` and `b` land in one place: both standard output ("" or
// "-"), one path, or two names of one existing file (links followed).
bool same_output(const std::string& a, const std::string& b);

}  // namespace rpcover::cli
