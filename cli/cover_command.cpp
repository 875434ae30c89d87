#include "cli/cover_command.hpp"

#include <memory>

#include "cli/distributed/distributed_cover.hpp"
#include "cli/option_checks.hpp"
#include "cli/result_records.hpp"

namespace rpcover::cli {

CoverOptions cover_options(const CoverSettings& settings, const ProgressCallback& progress) {
  CoverOptions options;
  options.inputs = settings.inputs;
  options.trials = settings.trials;
  options.seed = settings.seed;
  options.exclude_target = settings.exclude_target;
  options.details = settings.details;
  options.threads = settings.output.threads;
  options.progress = progress;
  return options;
}

CoverRun compute_cover(const CoverSettings& settings, ProgressDisplay& display) {
  CoverRun run;
  run.plot =
      prepare_plot(settings.input, settings.plot, settings.output.threads, display.stage(0, 2));
  run.result = library_call(run.plot.input, [&] {
    // Spread over the ranks of an MPI job; rank 0 gets the result, the others write nothing.
    return distributed_cover(MpiContext::current(), run.plot.space, run.plot.rule,
                             cover_options(settings, display.stage(1, 2)))
        .value_or(CoverResult{});
  });
  return run;
}

Document cover_document(const CoverRun& run, const CoverSettings& settings) {
  Document document;
  document.tables.push_back(
      {"",
       {joined(threshold_fields(run.result.n, run.plot.resolved, run.plot.threshold),
               cover_record(run.result))}});
  if (settings.details) document.tables.push_back({"details", cover_trial_records(run.result)});
  document.parameters = plot_parameters(run.plot, settings.plot);
  document.parameters.push_back({"exclude_target", settings.exclude_target});
  return document;
}

// Adds -k/--inputs, -T/--trials, --seed, --exclude-target, --details.
void add_cover_options(CLI::App& app, CoverSettings& settings, bool single_inputs) {
  if (single_inputs) {
    app.add_option("-k,--inputs", settings.inputs, "input columns per trial")
        ->capture_default_str()
        ->check(CLI::Range(0, 1 << 30));
  }
  app.add_option("-T,--trials", settings.trials, "trials (random choices of columns)")
      ->capture_default_str()
      ->check(CLI::Range(1, 1 << 30));
  app.add_option("--seed", settings.seed, "seed of the draws (echoed in the result)")
      ->capture_default_str()
      ->check(not_negative());
  app.add_flag("--exclude-target", settings.exclude_target,
               "draw the target from the columns that are not inputs");
}

Subcommand add_cover_command(CLI::App& app) {
  auto settings = std::make_shared<CoverSettings>();
  CLI::App* sub = app.add_subcommand("cover", "the logic-cover error of the recurrence plot");
  add_input_options(*sub, settings->input);
  add_plot_options(*sub, settings->plot);
  add_cover_options(*sub, *settings, true);
  sub->add_flag("--details", settings->details,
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
          [settings] {
            ProgressDisplay display("rpcover cover",
                                    settings->output.quiet || !MpiContext::current().is_root());
            const CoverRun run = compute_cover(*settings, display);
            write_document(cover_document(run, *settings), settings->output);
          },
          /*distributed=*/true};
}

}  // namespace rpcover::cli
