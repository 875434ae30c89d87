#include "cli/cover_command.hpp"

#include <memory>

#include <CLI/CLI.hpp>

#include "cli/distributed/distributed_cover.hpp"
#include "cli/distributed/mpi_context.hpp"
#include "cli/plot_options.hpp"
#include "cli/result_records.hpp"

namespace rpcover::cli {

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
  CoverRun run;
  run.plot = prepare_plot(job, settings.input, settings.plot, settings.output.threads,
                          display.stage(0, 2));
  run.result = library_call(run.plot.input, [&] {
    // Spread over the ranks of an MPI job; rank 0 gets the result, the others write nothing.
    return distributed_cover(
               job, run.plot.space, run.plot.rule,
               cover_options(settings.trials, settings.output.threads, display.stage(1, 2)))
        .value_or(CoverResult{});
  });
  return run;
}

Document cover_document(const CoverRun& run, const CoverSettings& settings) {
  Document document;
  document.tables.push_back(
      {"",
       {joined(threshold_fields(run.result.n, run.plot.resolved, run.plot.request.threshold),
               cover_record(run.result))}});
  if (settings.trials.details)
    document.tables.push_back({"details", cover_trial_records(run.result)});
  document.parameters = plot_parameters(run.plot);
  document.parameters.push_back({"exclude_target", settings.trials.exclude_target});
  return document;
}

Subcommand add_cover_command(CLI::App& app) {
  auto settings = std::make_shared<CoverSettings>();
  CLI::App* sub = app.add_subcommand("cover", "the logic-cover error of the recurrence plot");
  add_input_options(*sub, settings->input);
  add_plot_options(*sub, settings->plot);
  add_trial_options(*sub, settings->trials, true);
  sub->add_flag("--details", settings->trials.details,
                "list every trial's inputs, target and error count (a second table)");
  add_output_options(*sub, settings->output);
  sub->footer(
      "Each trial draws k input columns and a target column of the plot (as the classic error "
      "rate does) and counts the rows where the cover of the target by the inputs' product "
      "terms differs from it; the result is the mean count over the trials, that mean / n and "
      "its standard error. The same seed gives the same result for any --threads.\n"
      "Examples:\n"
      "  rpcover cover data.txt -e 0.03\n"
      "  rpcover generate logistic 10000 | rpcover cover -e 0.03 -k 30 -T 400 -f json\n"
      "  rpcover cover data.txt -m 3 -t 2 --rate 0.05 --details -f csv -o trials.csv\n");
  return {sub,
          [settings](const MpiContext& job) {
            ProgressDisplay display("rpcover cover", settings->output.quiet || !job.is_root());
            const CoverRun run = compute_cover(job, *settings, display);
            write_document(job, cover_document(run, *settings), settings->output);
          },
          /*distributed=*/true};
}

}  // namespace rpcover::cli
