/*
 * Measures the recurrence network of a series, either once for the whole plot or once for each
 * sliding window, and writes the results. The command's callback calls compute_network on all
 * ranks, which checks the settings, prepares the plot with its threshold and fills either
 * `measures` or `windows` of the run. Rank 0 alone then turns that run into one or two documents
 * and commits them together. The choice between the two modes rests everywhere on whether the
 * window length is 0.
 */
#include "cli/network_command.hpp"

#include <memory>
#include <stdexcept>

#include <CLI/CLI.hpp>
#include "cli/atomic_file.hpp"
#include "cli/distributed/agreement.hpp"
#include "cli/distributed/distributed_map.hpp"
#include "cli/distributed/mpi_context.hpp"
#include "cli/neighbour_runs.hpp"
#include "cli/option_checks.hpp"
#include "cli/plot_options.hpp"
#include "cli/progress_display.hpp"
#include "cli/result_records.hpp"
#include "network/recurrence_network.hpp"

namespace rpcover::cli {

namespace {

void check_settings(const NetworkSettings& settings) {
  // At theiler 0 the pairs with i = j would count as edges, each a loop from a node to itself.
  if (settings.plot.theiler == 0) {
    throw UsageError("-w/--theiler: must be 1 or more (a network has no loops)");
  }
  if (settings.step != 0 && settings.window == 0) throw UsageError("--step needs --window");
  if (!settings.nodes.empty() && settings.window != 0) {
    throw UsageError("--nodes is for the whole plot, not with --window");
  }
  if (settings.betweenness && settings.nodes.empty()) {
    throw UsageError("--betweenness is a per-node measure: give --nodes FILE for it");
  }
  // An empty -o means standard output to same_output, so "--nodes -" without -o is refused here as
  // well.
  if (!settings.nodes.empty() && same_output(settings.nodes, settings.output.output)) {
    throw UsageError("--nodes and -o/--output name the same file: give two files");
  }
}

// Without a step the windows lie end to end: a window of 2000 starts at 0, 2000, 4000. Call it
// only with a window set; the result is then never 0 and can be divided by.
std::size_t step_of(const NetworkSettings& settings) {
  return settings.step == 0 ? settings.window : settings.step;
}

// Returns the global measures of every window, window k starting at vector k * step.
std::vector<NetworkWindow> measure_windows(const MpiContext& job, const PreparedPlot& plot,
                                           const NetworkSettings& settings,
                                           NetworkOptions options) {
  const std::size_t n = plot.space.size, window = settings.window, step = step_of(settings);
  // Must come before the count below: both lengths are unsigned, and n - window would wrap to a
  // huge number.
  if (window > n) {
    throw std::invalid_argument("window of " + std::to_string(window) +
                                " vectors is longer than the " + std::to_string(n) +
                                " vectors of the series");
  }
  // Counts full windows only. With n = 20100, window 2000 and step 500, 18100 / 500 + 1 = 37
  // windows; the last starts at 18000, and the final 100 vectors are in none.
  const std::size_t count = (n - window) / step + 1;
  auto windows = distributed_map(
      job, count,
      [&](const MpiContext& share, std::size_t k) {
        options.threads = share.threads(settings.output.threads);
        // The rule is the whole plot's, not one resolved per window, so the edge densities of the
        // windows can be compared even when a rate set the threshold. The per-node measures are
        // dropped.
        return NetworkWindow{
            k * step,
            network(vector_range(plot.space, k * step, window), plot.rule, options).global};
      },
      [](WordWriter& out, const NetworkWindow& w) {
        const NetworkGlobal& g = w.global;
        // Packs seven counts, then five reals. The words carry no names, so the reader below must
        // take them in this same order; a new field needs a place in both.
        for (std::uint64_t count_field :
             {std::uint64_t{w.start}, std::uint64_t{g.nodes}, g.edges, std::uint64_t{g.diameter},
              g.connected_pairs, std::uint64_t{g.components}, std::uint64_t{g.largest_component}}) {
          out.put(count_field);
        }
        for (double real : {g.edge_density, g.transitivity, g.clustering, g.average_path_length,
                            g.assortativity}) {
          out.put(real);
        }
      },
      [](WordReader& in) {
        NetworkWindow w;
        NetworkGlobal& g = w.global;
        w.start = in.word();
        g.nodes = in.word();
        g.edges = in.word();
        g.diameter = in.word();
        g.connected_pairs = in.word();
        g.components = in.word();
        g.largest_component = in.word();
        g.edge_density = in.number();
        g.transitivity = in.number();
        g.clustering = in.number();
        g.average_path_length = in.number();
        g.assortativity = in.number();
        return w;
      });
  // Where the map returns no value, the caller gets an empty list.
  return windows.value_or(std::vector<NetworkWindow>{});
}

Record network_parameters(const PreparedPlot& plot, const NetworkSettings& settings) {
  Record parameters = plot_parameters(plot);
  parameters.push_back({"betweenness", settings.betweenness});
  // Records the step in effect: with --window 2000 alone, the parameters show a step of 2000.
  if (settings.window != 0) {
    parameters.push_back({"window", std::uint64_t{settings.window}});
    parameters.push_back({"step", std::uint64_t{step_of(settings)}});
  }
  return parameters;
}

}  // namespace

NetworkRun compute_network(const MpiContext& job, const NetworkSettings& settings) {
  // Being a near neighbour need not be mutual: j can be among the nearest of i while i is not
  // among those of j, which an undirected edge cannot express.
  refuse_neighbours(settings.plot,
                    "are not for a network, whose links are undirected: give an eps");
  check_settings(settings);
  // The other ranks stay quiet, so that one progress line is shown for the whole job.
  ProgressDisplay display("rpcover network", settings.output.quiet || !job.is_root());
  NetworkRun run;
  run.plot = prepare_plot(job, settings.input, settings.plot, settings.output.threads,
                          display.stage(0, 1));
  NetworkOptions options;
  options.theiler = run.plot.request.theiler;
  options.betweenness = settings.betweenness;
  // Turns the library's exceptions, and the invalid_argument of measure_windows, into errors about
  // this input.
  library_call(run.plot.input, [&] {
    if (settings.window != 0) {
      run.windows = measure_windows(job, run.plot, settings, options);
      return;
    }
    // One plot: its searches need every row, so rank 0 measures it and the others wait for
    // its success (or its failure, which they report alike).
    agreed(job, [&] {
      // The other ranks keep default measures, so run.measures may be read on rank 0 only.
      if (!job.is_root()) return;
      options.threads = job.threads(settings.output.threads);
      run.measures = network(run.plot.space, run.plot.rule, options);
    });
  });
  return run;
}

Document network_document(const NetworkRun& run, const NetworkSettings& settings) {
  Document document;
  const PreparedPlot& plot = run.plot;
  if (settings.window == 0) {
    const NetworkGlobal& g = run.measures.global;
    // The empty key makes the JSON writer put these fields at the top level instead of in an
    // array.
    document.tables.push_back({"", {result_row(plot, g.nodes, network_record(g))}});
  } else {
    Table windows{"windows", {}};
    for (const NetworkWindow& w : run.windows) {
      windows.rows.push_back(result_row(plot, w.global.nodes, network_record(w.global), w.start));
    }
    document.tables.push_back(std::move(windows));
  }
  document.parameters = network_parameters(plot, settings);
  return document;
}

// Makes sense for a run over the whole plot only; check_settings refuses --nodes together with
// --window, so the measures are filled when this is called.
Document nodes_document(const NetworkRun& run, const NetworkSettings& settings) {
  Document document;
  document.tables.push_back({"nodes", node_records(run.measures.nodes)});
  document.parameters = network_parameters(run.plot, settings);
  return document;
}

Subcommand add_network_command(CLI::App& app) {
  // Shared because the options write into these fields during parsing and the returned callback
  // reads them later, after this function has ended.
  auto settings = std::make_shared<NetworkSettings>();
  CLI::App* sub = app.add_subcommand("network", "the measures of the recurrence network");
  add_input_options(*sub, settings->input);
  add_plot_options(*sub, settings->plot);
  sub->add_option("--nodes", settings->nodes,
                  "also write the per-node table (degree, local_rate, clustering, closeness) to "
                  "FILE (in the --format)")
      ->type_name("FILE");
  sub->add_flag("--betweenness", settings->betweenness,
                "add the betweenness of every node to the --nodes table (exact; costs most)");
  add_window_options(*sub, settings->window, settings->step,
                     "measures of the networks of windows of W consecutive vectors, one row each");
  add_output_options(*sub, settings->output);
  sub->footer(
      "The network: vectors are nodes, recurrent pairs with |i - j| >= theiler are edges (no "
      "loops; -w/--theiler must be 1 or more). Measures: edges, edge_density (2 edges / (n (n "
      "- 1)), RR at theiler 1), transitivity (3 triangles / connected triples), clustering "
      "(mean local clustering, 0 at degree < 2), average_path_length and diameter over the "
      "connected_pairs (unreachable pairs are left out; NaN and 0 without one), components, "
      "largest_component, assortativity (NaN without edges or with one degree; NaN is null in "
      "JSON). The plot is "
      "held as bit rows, n * ceil(n / 64) words (50 MB at n = 20000; refused above 64 MiB). "
      "Under MPI, rank 0 measures the whole plot; --window deals the windows out over the "
      "ranks.\n"
      "Examples:\n"
      "  rpcover network data.txt -m 3 -t 3 --rate 0.05\n"
      "  rpcover network data.csv -c 2 -m 3 -t 5 -e 0.4 --nodes nodes.csv --betweenness -f csv\n"
      "  rpcover generate lorenz 20000 | rpcover network -m 3 -t 8 -e 2 --window 2000 --step "
      "500 -f csv\n");
  return {sub,
          [settings](const MpiContext& job) {
            // Collective, so it stands before the root test: a rank that left earlier would be
            // missing from the exchanges.
            const NetworkRun run = compute_network(job, *settings);
            if (!job.is_root()) return;  // rank 0 writes for the whole MPI job
            const Format format = parse_format(settings->output.format);
            OutputSet outputs;  // both files put in place together
            if (!settings->nodes.empty()) {
              // Rendering comes before the commit, so an exception in either document leaves
              // neither output put in place.
              outputs.stage_text(settings->nodes, render(nodes_document(run, *settings), format));
            }
            outputs.stage_text(settings->output.output,
                               render(network_document(run, *settings), format));
            outputs.commit();
          },
          /*distributed=*/true};
}

}  // namespace rpcover::cli
