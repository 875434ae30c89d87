#pragma once

// `rpcover rqa`: the recurrence measures, of the whole plot or of sliding windows.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/plot_pipeline.hpp"
#include "cli/progress_display.hpp"
#include "cli/run_settings.hpp"
#include "cli/significance_records.hpp"
#include "cli/subcommand.hpp"
#include "rqa/rqa_measures.hpp"
#include "rqa/rqa_options.hpp"
#include "rqa/windowed.hpp"
#include "surrogates/significance.hpp"

namespace rpcover::cli {

struct RqaSettings {
  InputSettings input;
  PlotSettings plot;
  OutputSettings output;
  LineSettings lines;
  std::size_t window = 0;      // 0: the whole plot
  std::size_t step = 0;        // 0: the window's length
  std::string histograms;      // file for the line histograms, "" for none
  std::string cross;           // --cross B: the cross plot of the input against B
  std::string joint;           // --joint B: the joint plot of the input and B
  bool theiler_given = false;  // -w was given (a cross plot's window defaults to 0)
  bool window_rate = false;    // --window-rate: the --rate resolved in every window
  std::string diagonal_rates;  // file for the recurrence rate of each diagonal, "" for none
  SignificanceSettings significance;
};

struct RqaRun {
  PreparedPlot plot;
  RqaMeasures measures;                            // the whole plot (when no window was asked)
  std::vector<WindowMeasures> windows;             // one per window
  std::optional<SignificanceResult> significance;  // rank 0, with --surrogates
};

// Returns the library's options for the lines, the plot's Theiler window, the threads and the
// progress.
RqaOptions rqa_options(const LineSettings& lines, const PlotRequest& request, int threads,
                       const ProgressCallback& progress);

// Returns the measures of a cross plot (cross_rqa of the first series' vectors against the
// second's) or of a joint plot (joint_rqa, each series with its own rule).
RqaMeasures paired_measures(const PreparedPlot& plot, const RqaOptions& options);

// Reads the input, resolves the threshold (over the whole plot, also for windows) and
// quantifies the plot or its windows, spread over the ranks of `job` (rank 0 gets the
// measures), then with --surrogates the test of the measures. Collective. Throws DataError for
// unusable input or a window longer than the series, UsageError for --histograms,
// --diagonal-rates or --surrogates with --window.
RqaRun compute_rqa(const MpiContext& job, const RqaSettings& settings, ProgressDisplay& display);

// Returns the result as a document: n, eps (and the achieved rate) and the measures, or a
// "windows" table with one row per window (start, n, eps, measures); the "significance" table
// with --surrogates (unless --significance-file takes it); then the parameters (with the
// test's).
Document rqa_document(const RqaRun& run, const RqaSettings& settings);

// Throws UsageError when --histograms (`histograms`) or --diagonal-rates (`diagonal_rates`)
// names the file of -o/--output (`output`), or the two name one file; "" names no file.
void check_line_files(const std::string& histograms, const std::string& diagonal_rates,
                      const std::string& output);

// Returns the outputs --histograms and --diagonal-rates ask for, each a document under
// `parameters` (none for an empty name): the line histograms of `measures` (a "histograms"
// table: length, diagonal, vertical, white) and the recurrence rate of each diagonal (a
// "diagonals" table: distance k, recurrent, cells, RR, one row for each k = 0 .. N - 1, RR NaN
// inside the Theiler window).
std::vector<SideOutput> line_file_outputs(const RqaMeasures& measures, const Record& parameters,
                                          const std::string& histograms,
                                          const std::string& diagonal_rates);

// Returns the parameters of an rqa result: those of the plot, then lmin, vmin (and window,
// step).
Record rqa_parameters(const PreparedPlot& plot, const RqaSettings& settings);

// Adds --histograms FILE and --diagonal-rates FILE, the measures' extra outputs, to `app`.
void add_line_file_options(CLI::App& app, std::string& histograms, std::string& diagonal_rates);

// Adds the subcommand to `app`.
Subcommand add_rqa_command(CLI::App& app);

}  // namespace rpcover::cli
