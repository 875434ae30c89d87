#pragma once

// The command-line options every plot-based subcommand shares, registered with CLI11.

#include <cstddef>
#include <string>
#include <vector>

#include "cli/run_settings.hpp"
#include "phase/threshold.hpp"

namespace CLI {
class App;
class Option;
class Validator;
}  // namespace CLI

namespace rpcover::cli {

// Validators of the threshold options, with the library's messages.
const CLI::Validator& positive_finite();
const CLI::Validator& unit_rate();

// Adds FILE and -c/--column, --delimiter.
void add_input_options(CLI::App& app, InputSettings& settings);

// Adds -n/--norm, --le, -w/--theiler, and when `embedding` -m/--dimension, -t/--delay, and
// when `thresholds` the mutually exclusive threshold options (add_threshold_options).
void add_plot_options(CLI::App& app, PlotSettings& settings, bool thresholds = true,
                      bool embedding = true);

// Adds the norm (under `norm_names`, e.g. "-n,--norm"), --le and -w/--theiler.
void add_rule_options(CLI::App& app, PlotSettings& settings, const std::string& norm_names);

// Adds the mutually exclusive -e/--eps, --eps-std, --rate, --eps-max, --eps-mean, the two
// of add_neighbour_options and --corridor.
void add_threshold_options(CLI::App& app, PlotSettings& settings);

// Adds --neighbours K and --local-rate Q (a plot of fixed neighbours) and returns them, for the
// caller to make exclusive of its other thresholds.
std::vector<CLI::Option*> add_neighbour_options(CLI::App& app, PlotSettings& settings);

// Adds --corridor A:B (recurrent when A <= d < B) and returns it, for the exclusions of the
// threshold options. A value that is no corridor fails the parse with parse_corridor's message.
CLI::Option* add_corridor_option(CLI::App& app, PlotSettings& settings);

// Returns the corridor threshold of --corridor's text; throws UsageError "--corridor: <why>".
Threshold corridor_of(const std::string& written);

// Adds -f/--format, -o/--output, -q/--quiet, --threads.
void add_output_options(CLI::App& app, OutputSettings& settings);

// Adds --window W (what one row a window holds is `what`) and --step S, both at least 1; 0 is
// left where they are not given.
void add_window_options(CLI::App& app, std::size_t& window, std::size_t& step, const char* what);

// Adds --lmin and --vmin.
void add_line_options(CLI::App& app, LineSettings& settings);

// Adds -T/--trials, --seed, --exclude-target and, when `single_inputs`, -k/--inputs (the sweep
// takes -k as a range of its own). --details is the cover subcommand's own.
void add_trial_options(CLI::App& app, TrialSettings& settings, bool single_inputs);

// Adds --surrogates, --surrogate-method, --surrogate-seed, --surrogate-block,
// --significance-file and, when `histograms`, --plot (the histograms of the test).
void add_significance_options(CLI::App& app, SignificanceSettings& settings,
                              bool histograms = true);

}  // namespace rpcover::cli
