#pragma once

// `rpcover surrogate FILE`: surrogate series of one column, K of them as the K columns of one
// file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/run_settings.hpp"
#include "cli/subcommand.hpp"
#include "surrogates/surrogate_generator.hpp"

namespace rpcover::cli {

struct SurrogateSettings {
  InputSettings input;
  std::string method = "fourier";
  long long count = 1;    // -n: the surrogates K
  std::size_t block = 0;  // --block: required by the block method, refused by the others
  int iterations = 100;   // --iterations (iaaft)
  double tolerance = 0;   // --tolerance (iaaft)
  PlotSettings twin;      // the twin plot: embedding, norm, comparison, threshold, theiler
  std::uint64_t seed = kDefaultSurrogateSeed;
  std::string format = "csv";  // csv, tsv or text
  std::string output;          // "" or "-": standard output; a folder: FOLDER/surrogates.EXT
  bool quiet = false;
  int threads = 0;
};

// Returns the library's options of the settings. Throws UsageError for --block without the
// block method (or the block method without --block), and for --iterations or --tolerance
// without iaaft, and for a twin plot of fixed neighbours. A twin plot takes every eps mode
// (-e, --eps-std, --rate, --eps-max, --eps-mean, --corridor); without one it uses a recurrence rate
// of 0.05.
SurrogateOptions surrogate_options_of(const SurrogateSettings& settings);

// Returns the surrogates as one table, surrogate k in column k + 1, row i holding value i of
// each: csv and tsv with the header surrogate_1 .. surrogate_K (pandas reads it as it is),
// text with the values separated by one blank and no header. Every value reads back to the
// same double.
std::string surrogate_table(const std::vector<Surrogate>& surrogates, const std::string& format);

// Returns the file the settings' output names: "" for standard output, FOLDER/surrogates.csv
// (.tsv, .txt) when it names an existing folder, else the output itself.
std::string surrogate_output_path(const SurrogateSettings& settings);

// Adds the subcommand to `app`.
Subcommand add_surrogate_command(CLI::App& app);

}  // namespace rpcover::cli
