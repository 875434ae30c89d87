#pragma once

// `rpcover cover`: the logic-cover error of the recurrence plot.

#include "cli/plot_pipeline.hpp"
#include "cli/progress_display.hpp"
#include "cli/run_settings.hpp"
#include "cli/subcommand.hpp"
#include "cover/cover_estimate.hpp"

namespace rpcover::cli {

struct CoverSettings {
  InputSettings input;
  PlotSettings plot;
  OutputSettings output;
  TrialSettings trials;
};

struct CoverRun {
  PreparedPlot plot;
  CoverResult result;
};

// Returns the library's cover options for the trials, the threads and the progress.
CoverOptions cover_options(const TrialSettings& trials, int threads,
                           const ProgressCallback& progress);

// Reads the input, resolves the threshold and estimates the cover error, spread over the ranks
// of `job` (rank 0 gets the result). Collective. Throws DataError for unusable input or
// arguments the library rejects (such as more inputs than vectors).
CoverRun compute_cover(const MpiContext& job, const CoverSettings& settings,
                       ProgressDisplay& display);

// Returns the result as a document: n, eps (and the achieved rate), the cover fields, the
// trials under "details" when asked for, and the parameters.
Document cover_document(const CoverRun& run, const CoverSettings& settings);

// Adds the subcommand to `app`.
Subcommand add_cover_command(CLI::App& app);

}  // namespace rpcover::cli
