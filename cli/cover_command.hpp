#pragma once

// `rpcover cover`: the logic-cover error of the recurrence plot.

#include <cstdint>

#include <CLI/CLI.hpp>

#include "cli/common_options.hpp"
#include "cli/progress_display.hpp"
#include "cli/subcommand.hpp"
#include "cover/cover_estimate.hpp"

namespace rpcover::cli {

struct CoverSettings {
  InputSettings input;
  PlotSettings plot;
  OutputSettings output;
  int inputs = 30;
  int trials = 400;
  std::uint64_t seed = kDefaultCoverSeed;
  bool exclude_target = false;
  bool details = false;
};

struct CoverRun {
  PreparedPlot plot;
  CoverResult result;
};

// Returns the library's cover options for the settings (threads and progress included).
CoverOptions cover_options(const CoverSettings& settings, const ProgressCallback& progress);

// Reads the input, resolves the threshold and estimates the cover error. Throws DataError for
// unusable input or arguments the library rejects (such as more inputs than vectors).
CoverRun compute_cover(const CoverSettings& settings, ProgressDisplay& display);

// Returns the result as a document: n, eps (and the achieved rate), the cover fields, the
// trials under "details" when asked for, and the parameters.
Document cover_document(const CoverRun& run, const CoverSettings& settings);

// Adds -T/--trials, --seed, --exclude-target and, when `single_inputs`, -k/--inputs.
void add_cover_options(CLI::App& app, CoverSettings& settings, bool single_inputs);

// Adds the subcommand to `app`.
Subcommand add_cover_command(CLI::App& app);

}  // namespace rpcover::cli
