#pragma once

// `rpcover sweep`: the measures or the cover error over a range of one parameter.

#include <string>
#include <vector>

#include "cli/cover_command.hpp"
#include "cli/plot_pipeline.hpp"
#include "cli/progress_display.hpp"
#include "cli/rqa_command.hpp"
#include "cli/run_settings.hpp"
#include "cli/subcommand.hpp"

namespace rpcover::cli {

// The parameter a sweep runs over (the name of its column in the result).
enum class SweepParameter { eps, rate, dimension, delay, inputs };

struct SweepSettings {
  InputSettings input;
  PlotSettings plot;  // the fixed settings; the swept one is replaced point by point
  OutputSettings output;
  LineSettings lines;    // --measure rqa
  TrialSettings trials;  // --measure cover; inputs when not swept
  std::string measure = "rqa";
  // Each a single value or a range; exactly one of them is a range.
  std::string eps, rate, dimension = "1", delay = "1", inputs = "30";
  bool log = false;
  std::string plot_file;            // --plot FILE.png
  std::vector<std::string> plot_y;  // the fields drawn (default by measure)
};

// One value of the swept parameter and what it gave.
struct SweepPoint {
  double value = 0;
  std::size_t n = 0;
  ResolvedThreshold resolved;
  RqaMeasures measures;  // --measure rqa
  CoverResult cover;     // --measure cover
};

struct SweepRun {
  SweepParameter parameter = SweepParameter::eps;
  bool cover = false;
  PreparedPlot base;  // the plot of the first point (input, the fixed request, rule)
  std::vector<SweepPoint> points;
};

// Returns the name of the swept parameter's column: eps, target_rate, dimension, delay, inputs.
std::string sweep_column(SweepParameter parameter);

// Runs the sweep: the threshold sweep of the measures is one pass over the plot (the library's
// several-threshold call); every other sweep runs one library call per value. Throws
// UsageError unless exactly one parameter is a range (and --inputs only with --measure cover),
// DataError for input the library rejects. Collective: the values are dealt out over the ranks
// of `job`, rank 0 gets every point.
SweepRun compute_sweep(const MpiContext& job, const SweepSettings& settings,
                       ProgressDisplay& display);

// Returns the rows (the swept value first, then n, eps, the achieved rate where rates were
// asked, and the measures or the cover fields) and the parameters.
Document sweep_document(const SweepRun& run, const SweepSettings& settings);

// Adds the subcommand to `app`.
Subcommand add_sweep_command(CLI::App& app);

}  // namespace rpcover::cli
