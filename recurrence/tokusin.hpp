#pragma once

#include <string>

// The result record of one logic-cover search. A default record has four empty
// strings and an error count of 0.
struct Tokusin {
  std::string target_hex;  // packed target in hex, then "\n\n"
  std::string inputs_hex;  // per input: label, ':', packed column in hex, '\n'
  std::string expression;  // one "(...)|" line per product term
  std::string cover_hex;   // packed cover in hex, no line feed
  int error_count = 0;     // packed rows where cover and target differ
};
