/*
 * Runs the logic-cover error from checked options to written files. compute_cover refuses
 * conflicting settings, prepares the plot, counts the trials and runs the surrogate test, and
 * gathers it all in a CoverRun that the document functions turn into tables. The list of trials
 * goes either into the main document or into a file of its own, and that choice decides both what
 * is collected and which tables are built. All ranks of an MPI job take part in the computation;
 * rank 0 alone builds and writes the documents.
 */
#include "cli/cover_command.hpp"

#include <memory>
#include <utility>

#include <CLI/CLI.hpp>

#include "cli/atomic_file.hpp"
#include "cli/distributed/distributed_cover.hpp"
#include "cli/distributed/mpi_context.hpp"
#include "cli/missing_values.hpp"
#include "cli/neighbour_runs.hpp"
#include "cli/option_checks.hpp"
#include "cli/output_writers.hpp"
#include "cli/plot_options.hpp"
#include "cli/result_records.hpp"
#include "cli/significance_records.hpp"
#include "surrogates/plot_measures.hpp"

namespace rpcover::cli {

namespace {

// The trial settings with details on when they go to a file of their own.
TrialSettings details_trials(const CoverSettings& settings) {
  // Changed on a copy, because settings.trials.details keeps a meaning of its own: cover_document
  // reads it as a wish for the list in the main output, which --details-file alone does not
  // express.
  TrialSettings trials = settings.trials;
  trials.details = trials.details || !settings.details_file.empty();
  return trials;
}

// Whether the format holds one table a file.
bool single_table(const std::string& format) {
  const Format f = parse_format(format);
  return f == Format::csv || f == Format::tsv;
}

Document with_parameters(Document document, const CoverRun& run, const CoverSettings& settings) {
  document.parameters = plot_parameters(run.plot);
  document.parameters.push_back({"exclude_target", settings.trials.exclude_target});
  return document;
}

}  // namespace

// The seed is passed on as given. The main count and the surrogate measure both get their options
// here, so they start from the same seed and their errors can be compared.
CoverOptions cover_options(const TrialSettings& trials, int threads,
                           const ProgressCallback& progress) {
  CoverOptions options;
  options.inputs = trials.inputs;
  options.trials = trials.trials;
  options.seed = trials.seed;
  options.exclude_target = trials.exclude_target;
  options.details = trials.details;
  options.threads = threads;
  options.progress = progress;
  return options;
}

CoverRun compute_cover(const MpiContext& job, const CoverSettings& settings,
                       ProgressDisplay& display) {
  // An empty details_file means that none was asked for, whereas an empty output stands for
  // standard output, so the names are compared only once a details file is given.
  if (!settings.details_file.empty() &&
      same_output(settings.details_file, settings.output.output)) {
    throw UsageError("--details-file and -o/--output name the same file: give two files");
  }
  check_significance(settings.significance, settings.output);
  refuse_missing(settings.input, "for the cover error",
                 "its trials draw inputs from every vector; give a series without gaps, or "
                 "quantify it with rpcover rqa or plot it with rpcover plot");
  check_neighbour_significance(settings.plot, settings.significance);
  // The significance results may have files of their own. Two outputs under one name would leave
  // just one of them on disk, so this is refused before the plot is prepared.
  if (!settings.details_file.empty() &&
      (same_output(settings.details_file, settings.significance.file) ||
       same_output(settings.details_file, settings.significance.plot))) {
    throw UsageError("--details-file names the same file as another output: give two files");
  }
  CoverRun run;
  // Splits the progress display between the two long steps: phases.threshold follows the search
  // for eps, phases.work the counting of the trials.
  const PlotPhases phases = plot_phases(display, settings.plot, "counting the trials");
  run.plot =
      prepare_plot(job, settings.input, settings.plot, settings.output.threads, phases.threshold);
  run.result = library_call(run.plot.input, [&] {
    // Spread over the ranks of an MPI job; rank 0 gets the result, the others write nothing.
    const CoverOptions options =
        cover_options(details_trials(settings), settings.output.threads, phases.work);
    // A rank that gets no result goes on with an empty CoverResult instead of failing on the
    // missing value, so it still reaches run_significance with the others.
    return (asks_neighbours(settings.plot)
                ? distributed_cover(job, run.plot.request, run.plot.space, options)
                : distributed_cover(job, run.plot.space, run.plot.rule, options))
        .value_or(CoverResult{});
  });
  // The surrogate measure takes settings.trials rather than details_trials, so --details-file does
  // not make each surrogate collect a list of trials that nobody reads. The {} is an empty
  // progress callback, as phases.work belongs to the main count.
  run.significance = run_significance(
      job, run.plot,
      cover_measure_function(run.plot.request,
                             cover_options(settings.trials, settings.output.threads, {})),
      settings.significance, settings.output.threads);
  return run;
}

Document cover_document(const CoverRun& run, const CoverSettings& settings) {
  Document document;
  const bool details_here = settings.trials.details && settings.details_file.empty();
  // With -f csv, --details gives the list of trials alone, and without it the summary alone. With
  // -f json, --details gives both. Once --details-file is set, details_here is false and the
  // summary stays, whatever the format.
  if (!(details_here && single_table(settings.output.format))) {
    document.tables.push_back(
        {"",
         {joined(threshold_fields(run.result.n, run.plot.resolved, run.plot.request.threshold),
                 cover_record(run.result))}});
  }
  if (details_here) document.tables.push_back({"details", cover_trial_records(run.result)});
  // with_parameters assigns the parameters afresh and would drop any added earlier, so it must run
  // before add_significance.
  document = with_parameters(std::move(document), run, settings);
  add_significance(document, run.significance, settings.significance);
  return document;
}

// Relies on a run that collected its trials, which details_trials ensures whenever a details file
// is named.
Document cover_details_document(const CoverRun& run, const CoverSettings& settings) {
  Document document;
  document.tables.push_back({"details", cover_trial_records(run.result)});
  return with_parameters(std::move(document), run, settings);
}

Subcommand add_cover_command(CLI::App& app) {
  // The options write into these settings during the parse, and the function returned below reads
  // them later still, both after this function has ended. The shared pointer captured there keeps
  // them alive.
  auto settings = std::make_shared<CoverSettings>();
  CLI::App* sub = app.add_subcommand("cover", "the logic-cover error of the recurrence plot");
  add_input_options(*sub, settings->input);
  add_missing_option(*sub, settings->input, /*available=*/false);
  add_plot_options(*sub, settings->plot);
  add_trial_options(*sub, settings->trials, true);
  sub->add_flag("--details", settings->trials.details,
                "list every trial's inputs, target and error count (a second table; with -f "
                "csv or tsv, which hold one table a file, only this table)");
  sub->add_option("--details-file", settings->details_file,
                  "write every trial's inputs, target and error count to FILE (in the --format); "
                  "the output keeps the summary")
      ->type_name("FILE");
  add_significance_options(*sub, settings->significance);
  add_output_options(*sub, settings->output);
  sub->footer(
      "Each trial draws k input columns and a target column of the plot (as the classic error "
      "rate does) and counts the rows where the cover of the target by the inputs' product "
      "terms differs from it; the result is the mean count over the trials, that mean / n and "
      "its standard error. The same seed gives the same result for any --threads.\n"
      "--surrogates K tests mean_error_over_n against K surrogates of one column, as rpcover "
      "rqa --help tells (the same trial draws on every surrogate).\n"
      "Examples:\n"
      "  rpcover cover data.txt -e 0.03\n"
      "  rpcover generate logistic 10000 | rpcover cover -e 0.03 -k 30 -T 400 -f json\n"
      "  rpcover cover data.txt -m 3 -t 2 --rate 0.05 --details-file trials.csv -f csv -o "
      "cover.csv\n"
      "  rpcover cover data.txt -e 0.03 --surrogates 99 --surrogate-method aaft -f json\n");
  // The true at the end of this value makes run_command call the function on each rank; with
  // false, only rank 0 would run it.
  return {sub,
          [settings](const MpiContext& job) {
            // The other ranks get a quiet display, so a job shows one progress line and not one
            // for each rank.
            ProgressDisplay display("rpcover cover", settings->output.quiet || !job.is_root());
            const CoverRun run = compute_cover(job, *settings, display);
            // Must stay after compute_cover, which needs all the ranks: leaving earlier would keep
            // them out of the shared counting.
            if (!job.is_root()) return;  // rank 0 writes for the whole MPI job
            std::vector<SideOutput> side;
            if (!settings->details_file.empty()) {
              side.push_back({settings->details_file, cover_details_document(run, *settings)});
            }
            // The list of trials is handed over together with the main document instead of being
            // written above, so one call deals with all the files of the run.
            write_tested_outputs(cover_document(run, *settings), side, run.significance,
                                 settings->significance, settings->output);
          },
          /*distributed=*/true};
}

}  // namespace rpcover::cli
