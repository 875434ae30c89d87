#pragma once

// The settings every plot-based subcommand shares (input, embedding, recurrence rule,
// threshold, output), their command-line options, and the plot they give.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/errors.hpp"
#include "cli/input_reader.hpp"
#include "cli/output_writers.hpp"
#include "cli/record.hpp"
#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "phase/threshold.hpp"
#include "toolbox/progress.hpp"

namespace rpcover::cli {

struct InputSettings {
  std::string file = "-";            // "-": standard input
  std::vector<std::string> columns;  // -c/--column, 1-based indices or header names
  std::string delimiter;             // "" detects it
};

// How the recurrence plot is made. Exactly one of eps, eps_std, rate is set once parsed.
struct PlotSettings {
  EmbeddingOptions embedding;
  std::string norm = "euclidean";
  bool less_equal = false;
  std::optional<double> eps;
  std::optional<double> eps_std;
  std::optional<double> rate;
  std::size_t theiler = 1;
};

struct OutputSettings {
  std::string format = "table";
  std::string output;  // "" or "-": standard output
  bool quiet = false;
  int threads = 0;  // 0: all cores
};

// The input read and embedded, and the rule with its threshold resolved.
struct PreparedPlot {
  InputColumns input;
  PhaseSpace space;
  RecurrenceRule rule;
  Threshold threshold;         // as asked
  ResolvedThreshold resolved;  // the eps used and, for a rate, the rate achieved
};

// Validators shared by the subcommands' options.
const CLI::Validator& positive_finite();
const CLI::Validator& unit_rate();

// Adds FILE and -c/--column, --delimiter.
void add_input_options(CLI::App& app, InputSettings& settings);

// Adds -n/--norm, --le, -w/--theiler, and when `embedding` -m/--dimension, -t/--delay, and
// when `thresholds` the mutually exclusive -e/--eps, --eps-std, --rate.
void add_plot_options(CLI::App& app, PlotSettings& settings, bool thresholds = true,
                      bool embedding = true);

// Adds -f/--format, -o/--output, -q/--quiet, --threads.
void add_output_options(CLI::App& app, OutputSettings& settings);

// Returns the threshold the settings ask for; throws UsageError unless exactly one of
// --eps, --eps-std, --rate was given.
Threshold chosen_threshold(const PlotSettings& settings);

// Returns the rule of the settings with the given eps.
RecurrenceRule rule_of(const PlotSettings& settings, double eps);

// Returns the columns of the input as the spans the library takes.
std::vector<std::span<const double>> column_spans(const InputColumns& input);

// Returns the delay embedding of the input; a series too short for it, or any other argument
// the library rejects, throws DataError naming the input.
PhaseSpace embed_input(const InputColumns& input, const EmbeddingOptions& embedding);

// Returns the input's columns under the settings. Throws DataError for unusable input,
// UsageError for a bad option.
InputColumns read_input(const InputSettings& input);

// Embeds the input and resolves the threshold the settings ask for (the rate search reports
// to `progress`). Throws DataError for a series too short or a threshold the library rejects.
PreparedPlot plot_of(InputColumns input, const PlotSettings& plot, int threads,
                     const ProgressCallback& progress);

// Returns plot_of(read_input(input), plot, threads, progress).
PreparedPlot prepare_plot(const InputSettings& input, const PlotSettings& plot, int threads,
                          const ProgressCallback& progress);

// Resolves `threshold` on the plot's phase space and sets its threshold, resolved value and
// rule.eps.
void resolve_on(PreparedPlot& plot, const Threshold& threshold, std::size_t theiler, int threads,
                const ProgressCallback& progress);

// Returns the settings that describe a plot: input, columns, embedding, norm, comparison,
// threshold and theiler, in the order of every result file.
Record plot_parameters(const PreparedPlot& plot, const PlotSettings& settings);

// Returns "n", "eps" and, where a rate was asked, the achieved "rate": the first fields of
// every result row.
Record threshold_fields(std::size_t n, const ResolvedThreshold& resolved,
                        const Threshold& threshold);

// Returns call(), with the library's std::invalid_argument for an argument that does not fit
// the data (a window longer than the series, more inputs than vectors) turned into a DataError
// naming the input.
template <class Call>
auto library_call(const InputColumns& input, Call&& call) -> decltype(call()) {
  try {
    return call();
  } catch (const std::invalid_argument& e) {
    throw DataError(input.source + ": " + e.what());
  }
}

// Renders the document in the chosen format and writes it to the output.
void write_document(const Document& document, const OutputSettings& settings);

}  // namespace rpcover::cli
