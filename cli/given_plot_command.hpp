#pragma once

// `rpcover rqa-plot`: the recurrence measures of a plot made elsewhere, read from an .npy file
// or a PBM bitmap.

#include <cstddef>
#include <string>

#include "cli/record.hpp"
#include "cli/run_settings.hpp"
#include "cli/subcommand.hpp"
#include "rqa/plot_files.hpp"
#include "rqa/rqa_measures.hpp"

namespace rpcover::cli {

struct GivenPlotSettings {
  std::string file;  // "-": standard input
  OutputSettings output;
  LineSettings lines;
  std::size_t theiler = 1;
  std::string histograms;      // file for the line histograms, "" for none
  std::string diagonal_rates;  // file for the recurrence rate of each diagonal, "" for none
};

struct GivenPlotRun {
  PlotFileFormat format = PlotFileFormat::npy;
  RqaMeasures measures;
};

// Reads the matrix of settings.file (standard input for "-") and returns its measures. Throws
// UsageError for --histograms or --diagonal-rates naming another output, DataError naming the
// file for one that cannot be read, is not an .npy file or a PBM bitmap, is malformed, or holds
// a matrix that is not square (an auto plot is square) or is empty.
GivenPlotRun compute_given_plot(const GivenPlotSettings& settings, const ProgressCallback& work);

// Returns the parameters of a result: input, plot ("given"), format, theiler, lmin, vmin.
Record given_plot_parameters(const GivenPlotRun& run, const GivenPlotSettings& settings);

// Returns the result as a document: n and the measures, then the parameters.
Document given_plot_document(const GivenPlotRun& run, const GivenPlotSettings& settings);

// Adds the subcommand to `app`.
Subcommand add_given_plot_command(CLI::App& app);

}  // namespace rpcover::cli
