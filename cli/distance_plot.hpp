#pragma once

// `rpcover plot --distances`: the picture of the distances themselves, no threshold.

#include "cli/plot_command.hpp"

namespace CLI {
class App;
}  // namespace CLI

namespace rpcover::cli {

// Adds --distances to the plot subcommand, excluding every threshold option and --joint.
void add_distances_option(CLI::App& sub, PlotCommandSettings& settings);

// Returns the grey picture of the distances of the settings' plot (of one series, or the
// cross plot with --cross): see distance_image. The threshold options are not given; --le and
// -w do not shape it. Throws UsageError for --missing exclude.
PlotImage compute_distance_plot(const MpiContext& job, const PlotCommandSettings& settings,
                                ProgressDisplay& display);

}  // namespace rpcover::cli
