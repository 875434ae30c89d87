#include "cli/rqa_command.hpp"

#include <memory>

#include <CLI/CLI.hpp>

#include "cli/atomic_file.hpp"
#include "cli/distributed/distributed_rqa.hpp"
#include "cli/distributed/mpi_context.hpp"
#include "cli/option_checks.hpp"
#include "cli/plot_options.hpp"
#include "cli/result_records.hpp"
#include "rqa/quantify.hpp"

namespace rpcover::cli {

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

RqaRun compute_rqa(const MpiContext& job, const RqaSettings& settings, ProgressDisplay& display) {
  if (!settings.histograms.empty() && settings.window != 0) {
    throw UsageError("--histograms is for the whole plot, not with --window");
  }
  if (!settings.histograms.empty() && same_output(settings.histograms, settings.output.output)) {
    throw UsageError("--histograms and -o/--output name the same file: give two files");
  }
  if (!settings.diagonal_rates.empty() && settings.window != 0) {
    throw UsageError("--diagonal-rates is for the whole plot, not with --window");
  }
  if (!settings.diagonal_rates.empty() &&
      (same_output(settings.diagonal_rates, settings.output.output) ||
       same_output(settings.diagonal_rates, settings.histograms))) {
    throw UsageError("--diagonal-rates names the same file as another output: give two files");
  }
  if (settings.step != 0 && settings.window == 0) throw UsageError("--step needs --window");
  RqaRun run;
  run.plot = prepare_plot(job, settings.input, settings.plot, settings.output.threads,
                          display.stage(0, 2));
  const RqaOptions options =
      rqa_options(settings.lines, run.plot.request, settings.output.threads, display.stage(1, 2));
  library_call(run.plot.input, [&] {
    if (settings.window == 0) {
      // Spread over the ranks of an MPI job; rank 0 gets the result, the others write nothing.
      run.measures =
          distributed_rqa(job, run.plot.space, run.plot.rule, options).value_or(RqaMeasures{});
    } else {
      const std::size_t step = settings.step == 0 ? settings.window : settings.step;
      run.windows = distributed_windowed_rqa(job, run.plot.space, run.plot.rule, settings.window,
                                             step, options)
                        .value_or(std::vector<WindowMeasures>{});
    }
  });
  return run;
}

Record rqa_parameters(const PreparedPlot& plot, const RqaSettings& settings) {
  Record parameters = plot_parameters(plot);
  parameters.push_back({"lmin", std::uint64_t{settings.lines.lmin}});
  parameters.push_back({"vmin", std::uint64_t{settings.lines.vmin}});
  if (settings.window != 0) {
    parameters.push_back({"window", std::uint64_t{settings.window}});
    parameters.push_back(
        {"step", std::uint64_t{settings.step == 0 ? settings.window : settings.step}});
  }
  return parameters;
}

Document rqa_document(const RqaRun& run, const RqaSettings& settings) {
  Document document;
  const PreparedPlot& plot = run.plot;
  if (settings.window == 0) {
    document.tables.push_back(
        {"", {result_row(plot, run.measures.n, measures_record(run.measures))}});
  } else {
    Table windows{"windows", {}};
    for (const WindowMeasures& w : run.windows) {
      windows.rows.push_back(result_row(plot, w.measures.n, measures_record(w.measures), w.start));
    }
    document.tables.push_back(std::move(windows));
  }
  document.parameters = rqa_parameters(plot, settings);
  return document;
}

Document histogram_document(const RqaRun& run, const RqaSettings& settings) {
  Document document;
  document.tables.push_back({"histograms", histogram_records(run.measures.histograms)});
  document.parameters = rqa_parameters(run.plot, settings);
  return document;
}

Document diagonal_rates_document(const RqaRun& run, const RqaSettings& settings) {
  Document document;
  document.tables.push_back({"diagonals", diagonal_rate_records(run.measures)});
  document.parameters = rqa_parameters(run.plot, settings);
  return document;
}

Subcommand add_rqa_command(CLI::App& app) {
  auto settings = std::make_shared<RqaSettings>();
  CLI::App* sub = app.add_subcommand("rqa", "the recurrence quantification measures");
  add_input_options(*sub, settings->input);
  add_plot_options(*sub, settings->plot);
  add_line_options(*sub, settings->lines);
  add_window_options(*sub, settings->window, settings->step,
                     "measures of windows of W consecutive vectors, one row each");
  sub->add_option("--histograms", settings->histograms,
                  "also write the diagonal, vertical and white line histograms to FILE (in "
                  "the --format)")
      ->type_name("FILE");
  sub->add_option("--diagonal-rates", settings->diagonal_rates,
                  "also write the recurrence rate of each diagonal k = |j - i| = 0 .. N - 1 "
                  "(both sides pooled) to FILE (in the --format)")
      ->type_name("FILE");
  add_output_options(*sub, settings->output);
  sub->footer(
      "Measures: RR recurrence rate; DET, L, Lmax, DIV, ENTR of the diagonal lines >= lmin; "
      "LAM, TT, Vmax, VENTR of the vertical lines >= vmin; MRT, Wmax, WENTR of the white "
      "vertical lines (recurrence times) bounded by recurrent cells, W_div = 1 / Wmax, NMPRT the "
      "count of the most frequent white-line length; RATIO = DET / RR; TREND the least-squares "
      "slope of the diagonals' RR against their distance k (per diagonal), over k = theiler .. "
      "N - 1 less the farthest tenth. Cells with |i - j| < "
      "theiler are left out of every measure; a measure whose denominator is 0 is NaN (null in "
      "JSON). With --rate, eps is chosen over the whole plot, also for --window.\n"
      "Examples:\n"
      "  rpcover rqa data.txt -e 0.25\n"
      "  rpcover rqa data.csv -c pressure -m 3 -t 5 --rate 0.05 -f json -o result.json\n"
      "  rpcover generate roessler 5000 | rpcover rqa -m 3 -t 6 -e 1.2 --window 1000 "
      "--step 250 -f csv\n");
  return {sub,
          [settings](const MpiContext& job) {
            const bool root = job.is_root();
            ProgressDisplay display("rpcover rqa", settings->output.quiet || !root);
            const RqaRun run = compute_rqa(job, *settings, display);
            if (!settings->histograms.empty() && root) {
              write_output(settings->histograms, render(histogram_document(run, *settings),
                                                        parse_format(settings->output.format)));
            }
            if (!settings->diagonal_rates.empty() && root) {
              write_output(settings->diagonal_rates, render(diagonal_rates_document(run, *settings),
                                                            parse_format(settings->output.format)));
            }
            write_document(job, rqa_document(run, *settings), settings->output);
          },
          /*distributed=*/true};
}

}  // namespace rpcover::cli
