#pragma once

// The runs of the commands on a plot of fixed neighbours (--neighbours K, --local-rate Q).

#include <optional>

#include "cli/distributed/mpi_context.hpp"
#include "cli/plot_pipeline.hpp"
#include "cli/run_settings.hpp"
#include "rqa/rqa_measures.hpp"
#include "rqa/rqa_options.hpp"

namespace rpcover::cli {

// Returns whether the settings ask for a plot of fixed neighbours.
bool asks_neighbours(const PlotSettings& plot);

// Throws UsageError "--neighbours and --local-rate are <for what>, not with <options>" when the
// settings ask for fixed neighbours and `refused` is set.
void refuse_with_neighbours(const PlotSettings& plot, bool refused, const char* for_what,
                            const char* options);

// Throws UsageError "--neighbours and --local-rate <why>" when the settings ask for fixed
// neighbours: for the subcommands and methods that need a plot of one eps.
void refuse_neighbours(const PlotSettings& plot, const char* why);

// Throws UsageError when a twin surrogate test is asked of a plot of fixed neighbours: the twins
// are found on a plot of one eps, which these settings do not give.
void check_neighbour_significance(const PlotSettings& plot, const SignificanceSettings& test);

// Returns the measures of the prepared plot's fixed neighbours on rank 0 and nothing elsewhere:
// rank 0 alone searches and quantifies the plot, as for a cross plot, so the result is the
// one-process result for any number of ranks. options.theiler is the plot's window.
std::optional<RqaMeasures> neighbour_measures(const MpiContext& job, const PreparedPlot& plot,
                                              const RqaOptions& options);

}  // namespace rpcover::cli
