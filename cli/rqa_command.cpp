/*
 * Computes the recurrence measures of one run and turns them into a result document. compute_rqa
 * checks the options against one another, then takes one of three paths: a rate resolved in each
 * window, a plot paired from two series, or the plot of one series, with or without vectors left
 * out. Each path prepares run.plot first, because the later steps take the vectors, the request
 * and the rule from it, and then fills either the measures or the windows. rqa_document builds
 * tables and parameters from the finished run, and the handler made by add_rqa_command writes them
 * on rank 0. The computation is collective, so the other ranks go through it too, but hold default
 * values in place of results.
 */
#include "cli/rqa_command.hpp"

#include <algorithm>
#include <memory>

#include <CLI/CLI.hpp>

#include "cli/atomic_file.hpp"
#include "cli/distributed/distributed_rqa.hpp"
#include "cli/distributed/mpi_context.hpp"
#include "cli/missing_values.hpp"
#include "cli/neighbour_runs.hpp"
#include "cli/option_checks.hpp"
#include "cli/plot_options.hpp"
#include "cli/result_records.hpp"
#include "cli/significance_records.hpp"
#include "rqa/excluded_rqa.hpp"
#include "rqa/quantify.hpp"
#include "surrogates/plot_measures.hpp"
#include "toolbox/numeric_constants.hpp"

namespace rpcover::cli {

// The Theiler window comes from the request and not from the command line settings:
// compute_paired_rqa may have set it to 0 in its own copy of the plot settings, and the request of
// the prepared plot is what the callers there pass.
RqaOptions rqa_options(const LineSettings& lines, const PlotRequest& request, int threads,
                       const ProgressCallback& progress) {
  RqaOptions options;
  options.theiler = request.theiler;
  options.lmin = lines.lmin;
  options.vmin = lines.vmin;
  options.threads = threads;
  options.progress = progress;
  return options;
}

// A cross plot has one rule, because each cell compares a vector of one series with a vector of
// the other; a joint plot applies a rule to each series. A kind other than cross is treated as
// joint, so the plot must come from prepare_paired_plot.
RqaMeasures paired_measures(const PreparedPlot& plot, const RqaOptions& options) {
  if (plot.kind == PlotKind::cross) {
    return cross_rqa(plot.space, plot.second.space, plot.rule, options);
  }
  return joint_rqa(plot.space, plot.rule, plot.second.space, plot.second.rule, options);
}

namespace {

// Returns the exclusion flags of vectors [first, first + length) of the plot (empty when it
// excludes nothing).
std::span<const std::uint8_t> flags_of(const PreparedPlot& plot, std::size_t first,
                                       std::size_t length) {
  const std::span<const std::uint8_t> all = plot.missing.excluded;
  // An empty span means that nothing is excluded and is passed on as it is: taking a subspan of
  // nonzero length from it would be undefined behaviour.
  return all.empty() ? all : all.subspan(first, length);
}

// Fills `run` with the measures of the plot, or of its windows, with the vectors that read a
// missing sample left out: the whole plot's work units shared out over the ranks, or the
// windows dealt out.
void compute_gapped_rqa(const MpiContext& job, const RqaSettings& settings,
                        const RqaOptions& options, RqaRun& run) {
  // References into run.plot, so the plot has to be prepared before this call and must not be
  // replaced until the measures are done.
  const PhaseSpace& space = run.plot.space;
  const RecurrenceRule& rule = run.plot.rule;
  if (settings.window == 0) {
    // A rank that gets no result has an empty optional here, and value_or gives it default
    // measures; the caller must not report them.
    run.measures =
        distributed_rqa_excluding(job, space, flags_of(run.plot, 0, space.size), rule, options)
            .value_or(RqaMeasures{});
    return;
  }
  // A step of 0 means windows that touch without overlapping: with a window of 1000 and no step,
  // successive starts lie 1000 apart. rqa_parameters repeats this rule, so a change here has to be
  // made there as well.
  const std::size_t step = settings.step == 0 ? settings.window : settings.step;
  run.windows =
      distributed_windows(job, space.size, settings.window, step, options,
                          [&](std::size_t first, std::size_t length, const RqaOptions& mine) {
                            // Vectors and flags are cut with the same first and length, so that
                            // flag i still belongs to vector i of the block. The block's own
                            // options, `mine`, are passed on in place of `options`.
                            return windowed_rqa_excluding(vector_range(space, first, length),
                                                          flags_of(run.plot, first, length), rule,
                                                          settings.window, step, mine);
                          })
          .value_or(std::vector<WindowMeasures>{});
}

// Fills `run` with the measures of the cross or joint plot of the settings: the whole plot on
// rank 0 alone, windows dealt out over the ranks.
void compute_paired_rqa(const MpiContext& job, const RqaSettings& settings,
                        const PlotPhases& phases, RqaRun& run) {
  // A non-empty cross decides the kind, and otherwise the plot is joint; the caller makes sure
  // that one of the two names is set, and the command line lets them exclude each other.
  const bool cross = !settings.cross.empty();
  // A copy, because the settings are const and the Theiler window may have to differ from the one
  // parsed.
  PlotSettings plot = settings.plot;
  // PlotSettings starts with theiler = 1, so the value alone cannot tell an explicit -w 1 from no
  // -w at all; theiler_given keeps the explicit one in force.
  if (cross && !settings.theiler_given) plot.theiler = 0;  // every diagonal of a cross plot
  run.plot = prepare_paired_plot(job, settings.input, cross ? settings.cross : settings.joint,
                                 cross ? PlotKind::cross : PlotKind::joint, plot,
                                 settings.output.threads, phases.threshold);
  // Built after the plot, since the request that holds the Theiler window is part of the prepared
  // plot.
  const RqaOptions options =
      rqa_options(settings.lines, run.plot.request, settings.output.threads, phases.work);
  const PhaseSpace& a = run.plot.space;
  const PhaseSpace& b = run.plot.second.space;
  const RecurrenceRule& rule_a = run.plot.rule;
  const RecurrenceRule& rule_b = run.plot.second.rule;
  library_call(run.plot.input, [&] {
    if (settings.window == 0) {
      run.measures = measures_on_root(job, [&] {
                       return paired_measures(run.plot, options);
                     }).value_or(RqaMeasures{});
      // Leaves the lambda, not the function; it keeps the windowed part below from running for a
      // whole plot.
      return;
    }
    const std::size_t step = settings.step == 0 ? settings.window : settings.step;
    // Windows pair equal indices of both series, so they are laid over the shorter one: with 1000
    // and 800 vectors, only the first 800 of the longer series take part.
    run.windows =
        distributed_windows(
            job, std::min(a.size, b.size), settings.window, step, options,
            [&](std::size_t first, std::size_t length, const RqaOptions& mine) {
              // Both series are cut at the same indices; different offsets would compare vectors
              // from different places in the two series.
              const PhaseSpace wa = vector_range(a, first, length);
              const PhaseSpace wb = vector_range(b, first, length);
              // The cross plot takes rule_a for both series, while the joint plot needs rule_b for
              // the second one, as in paired_measures.
              return cross
                         ? windowed_cross_rqa(wa, wb, rule_a, settings.window, step, mine)
                         : windowed_joint_rqa(wa, rule_a, wb, rule_b, settings.window, step, mine);
            })
            .value_or(std::vector<WindowMeasures>{});
  });
}

// Throws UsageError unless --window-rate comes with --rate and --window, for one series.
void check_window_rate(const RqaSettings& settings) {
  // The rate is an optional, so this tests whether --rate was given, not whether its value is
  // zero.
  if (!settings.plot.rate || settings.window == 0) {
    throw UsageError("--window-rate needs --rate and --window");
  }
  if (!settings.cross.empty() || !settings.joint.empty()) {
    throw UsageError("--window-rate is for one series, not with --cross or --joint");
  }
}

// Fills `run` with the windows of the settings, the rate resolved in each window. The plot is
// prepared without a threshold of the whole series (no pass over the whole plot is needed);
// its request keeps the rate asked, for the parameters. The windows' own searches are the
// whole of the progress bar.
void compute_window_rates(const MpiContext& job, const RqaSettings& settings,
                          ProgressDisplay& display, RqaRun& run) {
  const ProgressCallback work = display.phase("the measures, eps chosen in each window", 0, 1);
  const PlotRequest request = request_of(settings.plot);
  // A fixed threshold of 1 stands in while the plot is prepared, so that no eps is searched for.
  // The window calls below take the norm, the comparison and the rate from `request` and do not
  // read run.plot.rule, which must not be used for measures here.
  PlotRequest unresolved = request;
  unresolved.threshold = {ThresholdMode::fixed, 1};
  InputColumns input = read_input(job, settings.input);
  // The input is moved into the plot, so from here on it has to be reached through run.plot.input.
  run.plot = settings.input.exclude_missing
                 ? gapped_plot_of(job, std::move(input), unresolved, settings.output.threads, {})
                 : plot_of(job, std::move(input), unresolved, settings.output.threads, {});
  // Puts the real request back before the document is made; otherwise the parameters would be
  // drawn from the placeholder threshold of 1.
  run.plot.request = request;
  // No single eps or rate holds for the whole series, so both are NaN; rqa_document takes the
  // threshold of a row from its window instead.
  run.plot.resolved = {kNaN, kNaN};
  const RqaOptions options = rqa_options(settings.lines, request, settings.output.threads, work);
  const PhaseSpace& space = run.plot.space;
  const std::size_t step = settings.step == 0 ? settings.window : settings.step;
  library_call(run.plot.input, [&] {
    run.windows = distributed_windows(
                      job, space.size, settings.window, step, options,
                      [&](std::size_t first, std::size_t length, const RqaOptions& mine) {
                        // The flags are empty for a plot that excludes nothing, so this one call
                        // serves series with and without gaps. The value passed after the
                        // comparison is the rate asked, not an eps.
                        return windowed_rate_rqa_excluding(
                            vector_range(space, first, length), flags_of(run.plot, first, length),
                            request.norm, request.comparison, request.threshold.value,
                            settings.window, step, mine);
                      })
                      .value_or(std::vector<WindowMeasures>{});
  });
}

}  // namespace

// The option checks come first, so that a conflict among them ends the run before any input is
// read. They depend on the settings alone and so come out the same on ranks that were given the
// same settings.
RqaRun compute_rqa(const MpiContext& job, const RqaSettings& settings, ProgressDisplay& display) {
  // The line files are made from run.measures, which a run with windows leaves at its defaults;
  // without this check and the next, the files would describe no plot at all.
  if (!settings.histograms.empty() && settings.window != 0) {
    throw UsageError("--histograms is for the whole plot, not with --window");
  }
  if (!settings.diagonal_rates.empty() && settings.window != 0) {
    throw UsageError("--diagonal-rates is for the whole plot, not with --window");
  }
  check_line_files(settings.histograms, settings.diagonal_rates, settings.output.output);
  if (settings.step != 0 && settings.window == 0) throw UsageError("--step needs --window");
  if (settings.window_rate) check_window_rate(settings);
  check_significance(settings.significance, settings.output);
  // check_line_files and check_significance each compare their own files with the main output and
  // among themselves. This loop covers the remaining pairs, a line file against the test's table
  // or its figure.
  for (const std::string* own : {&settings.histograms, &settings.diagonal_rates}) {
    if (!own->empty() && (same_output(*own, settings.significance.file) ||
                          same_output(*own, settings.significance.plot))) {
      throw UsageError(
          "--histograms or --diagonal-rates names the same file as another output: "
          "give two files");
    }
  }
  if (settings.significance.surrogates != 0 && settings.window != 0) {
    throw UsageError("--surrogates tests the whole plot, not with --window");
  }
  if (settings.significance.surrogates != 0 &&
      (!settings.cross.empty() || !settings.joint.empty() || settings.window_rate)) {
    throw UsageError(
        "--surrogates tests one series' plot, not with --cross, --joint or --window-rate");
  }
  refuse_with_neighbours(settings.plot, settings.window != 0, "for the whole plot", "--window");
  check_neighbour_significance(settings.plot, settings.significance);
  refuse_with_neighbours(settings.plot, !settings.cross.empty() || !settings.joint.empty(),
                         "for one series' plot", "--cross or --joint");
  if (!settings.cross.empty() || !settings.joint.empty()) {
    refuse_missing(settings.input, "with --cross or --joint",
                   "it leaves out the vectors of one series' plot");
  }
  if (settings.significance.surrogates != 0) {
    refuse_missing(settings.input, "with --surrogates",
                   "surrogates of a series with gaps are not defined");
  }
  if (asks_neighbours(settings.plot)) {
    refuse_missing(settings.input, "with --neighbours or --local-rate",
                   "the neighbours would be searched among the vectors it leaves out");
  }
  RqaRun run;
  // This path and the paired one below return before run_significance and leave run.significance
  // empty. That loses nothing, because --surrogates was refused above for both.
  if (settings.window_rate) {
    compute_window_rates(job, settings, display, run);
    return run;
  }
  // Made after the branch above, because the path with a rate in each window sets up its own
  // single progress phase.
  const PlotPhases phases = plot_phases(display, settings.plot, "the measures");
  if (!settings.cross.empty() || !settings.joint.empty()) {
    compute_paired_rqa(job, settings, phases, run);
    return run;
  }
  run.plot =
      prepare_plot(job, settings.input, settings.plot, settings.output.threads, phases.threshold);
  const RqaOptions options =
      rqa_options(settings.lines, run.plot.request, settings.output.threads, phases.work);
  library_call(run.plot.input, [&] {
    // Tested before the window, because compute_gapped_rqa handles both the whole plot and windows
    // itself.
    if (run.plot.missing.excluding) {
      compute_gapped_rqa(job, settings, options, run);
    } else if (settings.window == 0) {
      // Spread over the ranks of an MPI job; rank 0 gets the result, the others write nothing.
      run.measures = (asks_neighbours(settings.plot)
                          ? neighbour_measures(job, run.plot, options)
                          : distributed_rqa(job, run.plot.space, run.plot.rule, options))
                         .value_or(RqaMeasures{});
    } else {
      const std::size_t step = settings.step == 0 ? settings.window : settings.step;
      run.windows = distributed_windowed_rqa(job, run.plot.space, run.plot.rule, settings.window,
                                             step, options)
                        .value_or(std::vector<WindowMeasures>{});
    }
  });
  // Called on each rank, also without --surrogates, when it returns an empty result at once. The
  // measure function gets the plot's request and the same lmin and vmin as the measures above, so
  // that surrogates and data are quantified alike.
  run.significance = run_significance(
      job, run.plot,
      rqa_measure_function(run.plot.request, settings.lines.lmin, settings.lines.vmin),
      settings.significance, settings.output.threads);
  return run;
}

Record rqa_parameters(const PreparedPlot& plot, const RqaSettings& settings) {
  Record parameters = plot_parameters(plot);
  parameters.push_back({"lmin", std::uint64_t{settings.lines.lmin}});
  parameters.push_back({"vmin", std::uint64_t{settings.lines.vmin}});
  // The keys for windows appear only in a windowed run. The step is recorded as used and not as
  // typed: --window 1000 without --step gives step 1000.
  if (settings.window != 0) {
    parameters.push_back({"window", std::uint64_t{settings.window}});
    parameters.push_back(
        {"step", std::uint64_t{settings.step == 0 ? settings.window : settings.step}});
    if (settings.window_rate) parameters.push_back({"window_rate", true});
  }
  return parameters;
}

Document rqa_document(const RqaRun& run, const RqaSettings& settings) {
  Document document;
  const PreparedPlot& plot = run.plot;
  // A whole plot gives one unnamed table with a single row; its measures are set only when no
  // window was asked, which is why the same test on the window decides here.
  if (settings.window == 0) {
    document.tables.push_back(
        {"",
         {with_excluded_vectors(plot, run.measures,
                                result_row(plot, run.measures.n, measures_record(run.measures)))}});
  } else {
    Table windows{"windows", {}};
    for (const WindowMeasures& w : run.windows) {
      // With one threshold for the series, result_row can work from the plot. With --window-rate
      // the plot's resolved values are NaN, so the row is put together below from w.threshold.
      if (!settings.window_rate) {
        windows.rows.push_back(with_excluded_vectors(
            plot, w.measures,
            result_row(plot, w.measures.n, measures_record(w.measures), w.start)));
        continue;
      }
      // Each window's own threshold.
      windows.rows.push_back(with_excluded_vectors(
          plot, w.measures,
          joined(joined({{"start", std::uint64_t{w.start}}},
                        threshold_fields(w.measures.n, w.threshold, plot.request.threshold)),
                 measures_record(w.measures))));
    }
    // The table is added even when it has no rows, so a windowed document keeps its "windows"
    // table.
    document.tables.push_back(std::move(windows));
  }
  // Has to come before add_significance, which appends the test's parameters to this record;
  // assigning afterwards would wipe them out.
  document.parameters = rqa_parameters(plot, settings);
  add_significance(document, run.significance, settings.significance);
  return document;
}

void check_line_files(const std::string& histograms, const std::string& diagonal_rates,
                      const std::string& output) {
  // The name is tested for being empty first: without --histograms and without -o both strings are
  // empty, and two options left out must not count as naming one file.
  if (!histograms.empty() && same_output(histograms, output)) {
    throw UsageError("--histograms and -o/--output name the same file: give two files");
  }
  if (!diagonal_rates.empty() &&
      (same_output(diagonal_rates, output) || same_output(diagonal_rates, histograms))) {
    throw UsageError("--diagonal-rates names the same file as another output: give two files");
  }
}

std::vector<SideOutput> line_file_outputs(const RqaMeasures& measures, const Record& parameters,
                                          const std::string& histograms,
                                          const std::string& diagonal_rates) {
  // The list stays empty when neither option was given, and the caller can pass it on without a
  // test of its own. Each document carries its own copy of the parameters, so a file can be read
  // without the main output.
  std::vector<SideOutput> side;
  if (!histograms.empty()) {
    const Table table{"histograms", histogram_records(measures.histograms)};
    side.push_back({histograms, Document{{table}, parameters}});
  }
  if (!diagonal_rates.empty()) {
    const Table table{"diagonals", diagonal_rate_records(measures)};
    side.push_back({diagonal_rates, Document{{table}, parameters}});
  }
  return side;
}

// The options are bound to the two strings by reference, so these must outlive the parsing of
// `app`.
void add_line_file_options(CLI::App& app, std::string& histograms, std::string& diagonal_rates) {
  app.add_option("--histograms", histograms,
                 "also write the diagonal, vertical and white line histograms to FILE (in "
                 "the --format)")
      ->type_name("FILE");
  app.add_option("--diagonal-rates", diagonal_rates,
                 "also write the recurrence rate of each diagonal k = |j - i| = 0 .. N - 1 "
                 "(both sides pooled) to FILE (in the --format)")
      ->type_name("FILE");
}

Subcommand add_rqa_command(CLI::App& app) {
  // The options below keep references to these fields, and the handler runs after this function
  // has returned. The handler's copy of the shared pointer keeps the settings alive, so the
  // returned Subcommand has to be kept through parsing as well as running.
  auto settings = std::make_shared<RqaSettings>();
  // The subcommand belongs to `app`; the plain pointer held by the handler is valid only as long
  // as `app` exists.
  CLI::App* sub = app.add_subcommand("rqa", "the recurrence quantification measures");
  add_input_options(*sub, settings->input);
  add_missing_option(*sub, settings->input);
  add_plot_options(*sub, settings->plot);
  add_line_options(*sub, settings->lines);
  add_window_options(*sub, settings->window, settings->step,
                     "measures of windows of W consecutive vectors, one row each");
  sub->add_flag("--window-rate", settings->window_rate,
                "with --rate: resolve the rate in every window (each row reports its own eps "
                "and rate) rather than once over the whole plot");
  // Kept so that --joint can be declared to exclude it. Giving both is then a parsing error, and
  // compute_paired_rqa never has to choose between two second series.
  CLI::Option* cross =
      sub->add_option("--cross", settings->cross,
                      "the cross plot of FILE's vectors against B's (B read with the same "
                      "column and delimiter options; -w defaults to 0)")
          ->type_name("B");
  sub->add_option("--joint", settings->joint,
                  "the joint plot: the AND of FILE's and B's recurrence plots, each with its "
                  "own eps")
      ->type_name("B")
      ->excludes(cross);
  add_line_file_options(*sub, settings->histograms, settings->diagonal_rates);
  add_significance_options(*sub, settings->significance);
  add_output_options(*sub, settings->output);
  sub->footer(
      "Measures: RR recurrence rate; DET, L, Lmax, DIV, ENTR of the diagonal lines >= lmin; "
      "LAM, TT, Vmax, VENTR of the vertical lines >= vmin; MRT, Wmax, WENTR of the white "
      "vertical lines (recurrence times) bounded by recurrent cells, W_div = 1 / Wmax, NMPRT the "
      "count of the most frequent white-line length; RATIO = DET / RR; TREND the least-squares "
      "slope of the diagonals' RR against their distance k (per diagonal), over k = theiler .. "
      "N - 1 less the farthest tenth. Cells with |i - j| < "
      "theiler are left out of every measure; a measure whose denominator is 0 is NaN (null in "
      "JSON). With --rate, eps is chosen over the whole plot, also for --window; with "
      "--window-rate, in each window's own plot.\n"
      "--cross B: cell (i, j) compares vector i of FILE with vector j of B (B may differ in "
      "length, not in columns; eps from --eps-std pools both, --rate counts every cell of the "
      "cross plot). --joint B: the AND of both recurrence plots (as many vectors in each), "
      "each series' threshold resolved on its own: rows add eps_b (and rate_b). Windows pair "
      "the same vectors of both series. The parameters name B as \"cross\" or \"joint\".\n"
      "--surrogates K adds a \"significance\" table: per measure its value, the mean and std "
      "over K surrogates of one column, z = (value - mean) / std and the rank p-values "
      "p_greater = (#{surrogate >= value} + 1) / (K + 1), p_less likewise, p_two_sided = "
      "min(1, 2 min). A fixed eps stays fixed on the surrogates; --rate and --eps-std are "
      "resolved again on each (threshold_policy in the parameters). CSV and TSV hold one table "
      "a file: --significance-file FILE gives the table its own.\n"
      "Examples:\n"
      "  rpcover rqa data.txt -e 0.25\n"
      "  rpcover rqa data.csv -c pressure -m 3 -t 5 --rate 0.05 -f json -o result.json\n"
      "  rpcover generate roessler 5000 | rpcover rqa -m 3 -t 6 -e 1.2 --window 1000 "
      "--step 250 -f csv\n"
      "  rpcover rqa a.txt --cross b.txt -m 2 --rate 0.05\n"
      "  rpcover rqa data.txt -m 3 -e 0.3 --surrogates 99 --surrogate-method iaaft --plot "
      "det.png\n");
  // The handler is called on the ranks of the job, hence the distributed mark.
  return {sub,
          [settings, sub](const MpiContext& job) {
            const bool root = job.is_root();
            ProgressDisplay display("rpcover rqa", settings->output.quiet || !root);
            // Counted here and not while the options are added, because the count is known only
            // after parsing. The lookup goes by name and throws when no --theiler option exists,
            // so renaming that option means changing this line.
            settings->theiler_given = sub->get_option("--theiler")->count() > 0;
            // Comes before the root check, since the computation is collective: a rank that
            // returned earlier would leave the others waiting for it.
            const RqaRun run = compute_rqa(job, *settings, display);
            if (!root) return;  // rank 0 writes for the whole MPI job
            // With windows both names are empty, as compute_rqa has refused them, so the default
            // measures of such a run are not written.
            const std::vector<SideOutput> side =
                line_file_outputs(run.measures, rqa_parameters(run.plot, *settings),
                                  settings->histograms, settings->diagonal_rates);
            write_tested_outputs(rqa_document(run, *settings), side, run.significance,
                                 settings->significance, settings->output);
          },
          /*distributed=*/true};
}

}  // namespace rpcover::cli
