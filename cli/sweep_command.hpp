#pragma once

// `rpcover sweep`: the measures or the cover error over a range of one parameter.

#include <optional>
#include <string>
#include <vector>

#include "cli/cover_command.hpp"
#include "cli/plot_pipeline.hpp"
#include "cli/progress_display.hpp"
#include "cli/rqa_command.hpp"
#include "cli/run_settings.hpp"
#include "cli/subcommand.hpp"
#include "surrogates/significance.hpp"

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
  std::string cross;                // --cross B: the cross plot of the input against B
  std::string joint;                // --joint B: the joint plot of the input and B
  bool theiler_given = false;       // -w was given (a cross plot's window defaults to 0)
  SignificanceSettings significance;
};

// One value of the swept parameter and what it gave.
struct SweepPoint {
  double value = 0;
  std::size_t n = 0;
  ResolvedThreshold resolved;
  ResolvedThreshold resolved_b;  // the second series' of a joint plot
  RqaMeasures measures;          // --measure rqa
  CoverResult cover;             // --measure cover
};

struct SweepRun {
  SweepParameter parameter = SweepParameter::eps;
  bool cover = false;
  PreparedPlot base;  // the plot of the first point (input, the fixed request, rule)
  std::vector<SweepPoint> points;
  // With --surrogates, on rank 0: the measures of every point, point by point (as many a point).
  std::optional<SignificanceResult> significance;
};

// Returns the name of the swept parameter's column: eps, target_rate, dimension, delay, inputs.
std::string sweep_column(SweepParameter parameter);

// Runs the sweep: the threshold sweep of the measures is one pass over the plot (the library's
// several-threshold call); every other sweep runs one library call per value. With --cross or
// --joint every point is the plot rpcover rqa --cross/--joint makes at that value (its
// threshold resolved as there, one library call a point): the sweeps of --eps, --rate,
// --dimension and --delay of the measures. With --surrogates the measures of every point are
// tested against the same K surrogates, drawn once from the seed (surrogate k depends on the
// seed and k alone) and measured at every point, the threshold resolved per point as the data's
// is (a fixed eps kept, a rate resolved again on each surrogate; a threshold sweep of the
// measures in one pass over each surrogate's plot); twin surrogates use the first point's plot.
// Throws UsageError unless exactly one parameter is a range (and --inputs only with --measure
// cover), for --cross/--joint with --measure cover or --surrogates, DataError for input the library
// rejects. Collective: the values (and the surrogates) are dealt out over the ranks of `job`, rank
// 0 gets every point.
SweepRun compute_sweep(const MpiContext& job, const SweepSettings& settings,
                       ProgressDisplay& display);

// Returns the rows (the swept value first, then n, eps, the achieved rate where rates were
// asked, eps_b and rate_b of a joint plot's second series, and the measures or the cover
// fields) and the parameters. With --surrogates, a "significance" table of one row per point
// and measure, points in sweep order: the swept value, then measure, value, mean, std, z,
// p_greater, p_less, p_two_sided (as rpcover rqa's table), unless --significance-file takes it.
Document sweep_document(const SweepRun& run, const SweepSettings& settings);

// Returns the significance table of the run (see sweep_document); none without a test.
std::optional<Table> sweep_significance_table(const SweepRun& run);

// Adds the subcommand to `app`.
Subcommand add_sweep_command(CLI::App& app);

}  // namespace rpcover::cli
