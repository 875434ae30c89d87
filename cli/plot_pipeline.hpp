#pragma once

// The plot every plot-based subcommand starts from: the input read, the plot request of its
// settings prepared on every rank of the job, and the parameters and threshold fields of its
// results; the document written once for the job.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cli/errors.hpp"
#include "cli/input_reader.hpp"
#include "cli/output_writers.hpp"
#include "cli/progress_display.hpp"
#include "cli/record.hpp"
#include "cli/run_settings.hpp"
#include "phase/phase_space.hpp"
#include "phase/plot_request.hpp"
#include "phase/recurrence_rule.hpp"
#include "phase/threshold.hpp"
#include "toolbox/progress.hpp"

namespace rpcover::cli {

class MpiContext;

// A plot of one series, or of two: a cross plot (the first series' vectors against the
// second's) or a joint plot (the AND of both series' recurrence plots).
enum class PlotKind { recurrence, cross, joint };

// The second series of a cross or joint plot, read with the first's input options.
struct SecondSeries {
  InputColumns input;
  PhaseSpace space;
  RecurrenceRule rule;         // a cross plot's is the first's; a joint plot's has its own eps
  ResolvedThreshold resolved;  // likewise
};

// The missing samples of a plot's input under --missing exclude.
struct MissingValues {
  bool excluding = false;              // --missing exclude was given
  std::size_t samples = 0;             // missing samples over the columns read
  std::vector<std::uint8_t> excluded;  // per vector: it reads a missing sample
};

// The input read and embedded, and the rule with its threshold resolved.
struct PreparedPlot {
  InputColumns input;
  PlotRequest request;  // as asked (its threshold is the one asked)
  PhaseSpace space;
  RecurrenceRule rule;         // with the resolved eps
  ResolvedThreshold resolved;  // the eps used and, for a rate, the rate achieved
  PlotKind kind = PlotKind::recurrence;
  SecondSeries second;  // for a cross or joint plot
  MissingValues missing;
};

// Returns the plot request of the settings; throws UsageError unless exactly one of --eps,
// --eps-std, --rate was given.
PlotRequest request_of(const PlotSettings& settings);

// Returns the columns of the input as the spans the library takes.
std::vector<std::span<const double>> column_spans(const InputColumns& input);

// Returns the input's columns under the settings, on every rank of `job` (rank 0 reads, the
// others receive them). Collective. Throws DataError for unusable input, UsageError for a bad
// option, on every rank.
InputColumns read_input(const MpiContext& job, const InputSettings& input);

// Resolves `threshold` on the plot's space and sets the plot's request threshold, resolved
// value and rule.eps. Collective: rank 0 resolves (a rate costs a pass over the plot) and sends
// the result to the others. Throws DataError naming the input for a threshold the data rejects.
void resolve_on(const MpiContext& job, PreparedPlot& plot, const Threshold& threshold, int threads,
                const ProgressCallback& progress);

// Returns the plot of `request` on the input: every rank embeds, rank 0 resolves the threshold
// (see resolve_on; the rate search reports to `progress`). Collective. Throws DataError naming
// the input for a series too short or a threshold the library rejects.
PreparedPlot plot_of(const MpiContext& job, InputColumns input, const PlotRequest& request,
                     int threads, const ProgressCallback& progress);

// The two progress phases of a command that makes one plot and then one computation on it: the
// rate search (up to six passes over the distances) takes the first 80 % of the bar, a fixed
// threshold no share; the computation, named `work`, the rest.
struct PlotPhases {
  ProgressCallback threshold;
  ProgressCallback work;
};
PlotPhases plot_phases(ProgressDisplay& display, const PlotSettings& plot, std::string work);

// Returns the plot of the settings on the input they name: the request checked first (a usage
// error is reported before the input is read), then read_input and plot_of. Collective.
PreparedPlot prepare_plot(const MpiContext& job, const InputSettings& input,
                          const PlotSettings& plot, int threads, const ProgressCallback& progress);

// Returns the cross or joint plot of the settings: the first series from `input`, the second
// from `second_file` with the same column and delimiter options (not both standard input),
// each embedded alike on every rank. A cross plot's threshold is resolved on rank 0 over the
// cross plot's cells (--eps-std pools both series; the rate counts every cell outside the
// Theiler window once); a joint plot's for each series on its own, which must hold as many
// vectors. Collective. Throws UsageError, or DataError naming the file at fault.
PreparedPlot prepare_paired_plot(const MpiContext& job, const InputSettings& input,
                                 const std::string& second_file, PlotKind kind,
                                 const PlotSettings& plot, int threads,
                                 const ProgressCallback& progress);

// Returns the inputs of a cross or joint plot: the first series from `input`, the second from
// `second_file` with the same column and delimiter options. Collective. Throws UsageError when
// both are standard input, as read_input otherwise.
std::pair<InputColumns, InputColumns> read_paired_inputs(const MpiContext& job,
                                                         const InputSettings& input,
                                                         const std::string& second_file);

// Returns the cross or joint plot of `request` on two inputs already read, as
// prepare_paired_plot makes it (every rank embeds both, rank 0 resolves the thresholds).
// Collective. Throws DataError naming the input at fault.
PreparedPlot paired_plot_of(const MpiContext& job, InputColumns first, InputColumns second,
                            PlotKind kind, const PlotRequest& request, int threads,
                            const ProgressCallback& progress);

// Returns the settings that describe a plot: input, columns, then the request's parameters
// (embedding, norm, comparison, threshold, theiler), in the order of every result file. A cross
// or joint plot names its second file after the columns, as "cross" or "joint".
Record plot_parameters(const PreparedPlot& plot);

// Returns "n", "eps" and, where a rate was asked, the achieved "rate": the first fields of
// every result row; for a fixed amount of neighbours "n" and the "neighbours" K instead.
Record threshold_fields(std::size_t n, const ResolvedThreshold& resolved,
                        const Threshold& threshold);

// Returns the threshold fields of a row of the plot: threshold_fields, then for a joint plot
// the second series' "eps_b" (and "rate_b" where a rate was asked).
Record plot_threshold_fields(std::size_t n, const PreparedPlot& plot);

// As above, from the plot's kind, its thresholds (the second series' for a joint plot) and the
// threshold asked.
Record plot_threshold_fields(std::size_t n, PlotKind kind, const ResolvedThreshold& resolved,
                             const ResolvedThreshold& second, const Threshold& threshold);

// Returns one result row: plot_threshold_fields of the plot, then `measures`; for a window,
// its "start" first.
Record result_row(const PreparedPlot& plot, std::size_t n, const Record& measures,
                  std::optional<std::size_t> start = std::nullopt);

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

}  // namespace rpcover::cli
