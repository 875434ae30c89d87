#pragma once

// `rpcover network`: the recurrence network of the plot (vectors as nodes, recurrences as
// edges), its global measures, of the whole plot or of sliding windows, and its per-node table.

#include <cstddef>
#include <string>
#include <vector>

#include "cli/plot_pipeline.hpp"
#include "cli/run_settings.hpp"
#include "cli/subcommand.hpp"
#include "network/network_measures.hpp"

namespace rpcover::cli {

struct NetworkSettings {
  InputSettings input;
  PlotSettings plot;
  OutputSettings output;
  std::size_t window = 0;  // 0: the whole plot
  std::size_t step = 0;    // 0: the window's length
  std::string nodes;       // file for the per-node table, "" for none
  bool betweenness = false;
};

// The global measures of the window of vectors [start, start + n).
struct NetworkWindow {
  std::size_t start = 0;
  NetworkGlobal global;
};

struct NetworkRun {
  PreparedPlot plot;
  NetworkMeasures measures;            // the whole plot (when no window was asked)
  std::vector<NetworkWindow> windows;  // one per window
};

// Reads the input, resolves the threshold (over the whole plot, also for windows) and measures
// the network of the plot or of its windows; rank 0 gets the result. Collective: the whole plot
// is measured on rank 0 alone (the other ranks wait for its success), the windows are dealt out
// over the ranks in consecutive runs. Throws UsageError for --step without --window, --nodes
// with --window, --betweenness without --nodes and --nodes naming the -o file; DataError for
// unusable input, a window longer than the series and a plot whose bit rows exceed the memory
// limit of the library.
NetworkRun compute_network(const MpiContext& job, const NetworkSettings& settings);

// Returns the result as a document: n, eps (and the achieved rate) and the global measures, or
// a "windows" table with one row per window (start, n, eps, measures); then the parameters.
Document network_document(const NetworkRun& run, const NetworkSettings& settings);

// Returns the per-node table as a document (a "nodes" table: node, degree, local_rate,
// clustering, closeness and, when asked, betweenness) with the same parameters.
Document nodes_document(const NetworkRun& run, const NetworkSettings& settings);

// Adds the subcommand to `app`.
Subcommand add_network_command(CLI::App& app);

}  // namespace rpcover::cli
