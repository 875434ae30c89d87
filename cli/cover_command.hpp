#pragma once

#include <string>

// `rpcover cover`: the logic-cover error of the recurrence plot.

#include <optional>

#include "cli/plot_pipeline.hpp"
#include "cli/progress_display.hpp"
#include "cli/run_settings.hpp"
#include "cli/subcommand.hpp"
#include "cover/cover_estimate.hpp"
#include "surrogates/significance.hpp"

namespace rpcover::cli {

struct CoverSettings {
  InputSettings input;
  PlotSettings plot;
  OutputSettings output;
  TrialSettings trials;
  std::string details_file;  // --details-file: the trials to a file of their own
  SignificanceSettings significance;
};

struct CoverRun {
  PreparedPlot plot;
  CoverResult result;
  std::optional<SignificanceResult> significance;  // rank 0, with --surrogates
};

// Returns the library's cover options for the trials, the threads and the progress.
CoverOptions cover_options(const TrialSettings& trials, int threads,
                           const ProgressCallback& progress);

// Reads the input, resolves the threshold and estimates the cover error, spread over the ranks
// of `job` (rank 0 gets the result), then with --surrogates the test of mean_error_over_n
// (the same trial draws on every surrogate). Collective. Throws DataError for unusable input or
// arguments the library rejects (such as more inputs than vectors).
CoverRun compute_cover(const MpiContext& job, const CoverSettings& settings,
                       ProgressDisplay& display);

// Returns the result as a document: n, eps (and the achieved rate), the cover fields, the
// trials under "details" when asked for (and no --details-file), the "significance" table
// with --surrogates (unless --significance-file takes it), and the parameters (with the
// test's). CSV and TSV hold one table a file, so with --details alone they get only the trials
// table.
Document cover_document(const CoverRun& run, const CoverSettings& settings);

// Returns the trials table of a run, for --details-file.
Document cover_details_document(const CoverRun& run, const CoverSettings& settings);

// Adds the subcommand to `app`.
Subcommand add_cover_command(CLI::App& app);

}  // namespace rpcover::cli
