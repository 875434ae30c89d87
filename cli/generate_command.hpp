#pragma once

// `rpcover generate NAME N`: a series of one of the library's generators, one value a line.

#include <cstdint>
#include <string>
#include <vector>

#include "cli/subcommand.hpp"

namespace rpcover::cli {

struct GenerateSettings {
  std::string name;
  long long length = 0;
  std::vector<std::string> parameters;  // KEY=VALUE
  std::uint32_t seed = 1;               // seeds the process engine for ar and random
  std::string output;
};

// Returns the series the settings ask for. Throws UsageError for an unknown generator or
// parameter, a value that is not a number, or a length below 1, and DataError when the
// parameters drive the series to a non-finite value (naming its index).
std::vector<double> generate_series(const GenerateSettings& settings);

// Returns the list of generators with their parameters and defaults, as --help shows it.
std::string generator_list();

// Returns the series as text, one value a line, each read back to the same double.
std::string series_text(const std::vector<double>& series);

// Adds the subcommand to `app`.
Subcommand add_generate_command(CLI::App& app);

}  // namespace rpcover::cli
