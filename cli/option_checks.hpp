#pragma once

// Checks of option values shared by the subcommands.

#include <functional>
#include <string>

#include <CLI/CLI.hpp>

namespace rpcover::cli {

// Refuses a value written with a leading '-' ("must be 0 or more, not -1", as the Python
// package says), which an unsigned option would otherwise take modulo 2^64.
const CLI::Validator& not_negative();

// Returns a validator named `name` that refuses a value `parse` throws std::invalid_argument
// for, with the exception's message.
CLI::Validator thrown_message_check(std::function<void(const std::string&)> parse,
                                    const std::string& name);

// Refuses a norm name parse_norm does not read, with its message.
const CLI::Validator& norm_check();

// Returns whether the outputs `a` and `b` land in one place: both standard output ("" or
// "-"), one path, or two names of one existing file (links followed).
bool same_output(const std::string& a, const std::string& b);

}  // namespace rpcover::cli
