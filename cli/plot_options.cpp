/*
 * Binds groups of command-line options to fields of the settings structs and attaches the checks
 * that reject a bad value during the parse. CLI11 keeps references to the fields and writes them
 * while parsing, so the structs must hold their defaults before these functions run and must
 * outlive the parse. Larger groups are built from smaller ones: the plot options call the rule and
 * threshold options, and the latter gather the neighbour and corridor options to exclude them from
 * each other. The corridor is stored as text and becomes a Threshold later, through corridor_of.
 */
#include "cli/plot_options.hpp"

#include <CLI/CLI.hpp>
#include <limits>

#include "cli/errors.hpp"
#include "cli/option_checks.hpp"
#include "cover/cover_estimate.hpp"
#include "phase/corridor_threshold.hpp"
#include "phase/plot_request.hpp"

namespace rpcover::cli {

namespace {

// Returns a validator of a threshold value of `mode`, with the library's message.
CLI::Validator threshold_validator(ThresholdMode mode, const char* name) {
  // CLI11 takes an empty string from a validator as acceptance and other text as the error shown
  // to the user, so the library's problem text passes straight through.
  return CLI::Validator(
      [mode](std::string& text) -> std::string {
        // NaN stands for text that is not a number, so one library call judges both unreadable and
        // out-of-range values. It is set again after a failed cast, whatever the cast left in
        // value.
        double value = std::numeric_limits<double>::quiet_NaN();
        if (!CLI::detail::lexical_cast(text, value))
          value = std::numeric_limits<double>::quiet_NaN();
        return threshold_value_problem(mode, value, text);
      },
      name);
}

}  // namespace

const CLI::Validator& positive_finite() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for the several options that share it.
  static const CLI::Validator validator = threshold_validator(ThresholdMode::fixed, "POSITIVE");
  return validator;
}

const CLI::Validator& unit_rate() {
  static const CLI::Validator validator = threshold_validator(ThresholdMode::rate, "RATE");
  return validator;
}

void add_input_options(CLI::App& app, InputSettings& settings) {
  app.add_option("file", settings.file, "input text file; - or absent reads standard input")
      ->type_name("FILE");
  // Without allow_extra_args(false) an option holding several values would go on taking the words
  // after it, and `-c 2 data.txt` would read the file name as a column. One value per -c means two
  // columns are written `-c 1 -c 3`.
  app.add_option("-c,--column", settings.columns,
                 "column to read: a 1-based index or a header name; repeat it for several "
                 "columns (default 1)")
      ->type_name("C")
      ->allow_extra_args(false);
  app.add_option("--delimiter", settings.delimiter,
                 "column separator: one character, tab or space (default: detected)")
      ->type_name("D");
}

// With `embedding` or `thresholds` false the matching options are unknown to the parser and their
// fields keep the values the caller gave them.
void add_plot_options(CLI::App& app, PlotSettings& settings, bool thresholds, bool embedding) {
  if (embedding) {
    // capture_default_str copies the field's present value into the help text, so a default
    // changed after this call would not show there.
    app.add_option("-m,--dimension", settings.embedding.dimension, "embedding dimension")
        ->capture_default_str()
        ->check(CLI::Range(1, 1 << 20));
    app.add_option("-t,--delay", settings.embedding.delay, "embedding delay")
        ->capture_default_str()
        ->check(CLI::Range(1, 1 << 30));
  }
  add_rule_options(app, settings, "-n,--norm");
  app.add_flag("--normalize", settings.normalize,
               "z-score each column (less its mean, over its standard deviation) before "
               "embedding");
  if (thresholds) add_threshold_options(app, settings);
}

void add_rule_options(CLI::App& app, PlotSettings& settings, const std::string& norm_names) {
  app.add_option(norm_names, settings.norm,
                 "distance norm: euclidean (l2), maximum (chebyshev, supremum, max) or manhattan "
                 "(taxicab, cityblock, l1)")
      ->capture_default_str()
      ->check(norm_check());
  app.add_flag("--le", settings.less_equal, "recurrent when d <= eps (default d < eps)");
  // W = 0 leaves out no cell, since |i - j| is never below 0; W = 3 leaves out the five diagonals
  // from i - j = -2 to 2.
  app.add_option("-w,--theiler", settings.theiler,
                 "Theiler window: cells with |i - j| < W are left out (1: the main diagonal)")
      ->capture_default_str()
      ->check(CLI::Range(std::size_t{0}, std::size_t{1} << 40));
}

void add_threshold_options(CLI::App& app, PlotSettings& settings) {
  // Each way of giving the threshold writes its own field; nothing is resolved to a distance here,
  // as most of them need the data first.
  CLI::Option* eps =
      app.add_option("-e,--eps", settings.eps, "recurrence threshold")->check(positive_finite());
  CLI::Option* eps_std = app.add_option("--eps-std", settings.eps_std,
                                        "threshold as a factor of the input's standard deviation")
                             ->type_name("F")
                             ->check(positive_finite());
  CLI::Option* rate =
      app.add_option("--rate", settings.rate,
                     "choose eps for this recurrence rate in (0, 1]; distances are computed in "
                     "floating point, so on quantized data pairs at one true distance can fall on "
                     "both sides of eps, and converting units can change the achieved rate "
                     "slightly")
          ->type_name("Q")
          ->check(unit_rate());
  CLI::Option* eps_max =
      app.add_option("--eps-max", settings.eps_max,
                     "threshold as a fraction of the largest distance outside the Theiler window")
          ->type_name("F")
          ->check(positive_finite());
  CLI::Option* eps_mean =
      app.add_option("--eps-mean", settings.eps_mean,
                     "threshold as a fraction of the mean distance outside the Theiler window")
          ->type_name("F")
          ->check(positive_finite());
  // The returned neighbour options and the corridor join the list so that the loop below covers
  // them too. A new threshold option must be added here, or it could be combined with the others
  // unnoticed.
  std::vector<CLI::Option*> options = {eps, eps_std, rate, eps_max, eps_mean};
  for (CLI::Option* option : add_neighbour_options(app, settings)) options.push_back(option);
  options.push_back(add_corridor_option(app, settings));
  // CLI11 records an exclusion on both options, so each pair is visited once: 8 options make 7 + 6
  // + ... + 1 = 28 pairs.
  for (std::size_t a = 0; a < options.size(); ++a) {
    for (std::size_t b = a + 1; b < options.size(); ++b) options[a]->excludes(options[b]);
  }
}

std::vector<CLI::Option*> add_neighbour_options(CLI::App& app, PlotSettings& settings) {
  // The two modes need different checks: one value is a count of vectors, the other a rate.
  static const CLI::Validator whole = threshold_validator(ThresholdMode::neighbours, "WHOLE");
  static const CLI::Validator local = threshold_validator(ThresholdMode::local_rate, "LOCAL_RATE");
  CLI::Option* neighbours =
      app.add_option("--neighbours", settings.neighbours,
                     "a fixed amount of neighbours: each column holds the K vectors nearest its "
                     "own, outside the Theiler window (ties to the lower index); the plot is "
                     "not symmetric")
          ->type_name("K")
          ->check(whole);
  // The number of vectors N is not known during the parse, so only Q is checked here. As an
  // example of the rounding, Q = 0.25 with N = 10 gives 2.5 and so K = 3.
  CLI::Option* local_rate =
      app.add_option("--local-rate", settings.local_rate,
                     "a fixed amount of neighbours as a local recurrence rate in (0, 1): "
                     "K = round(Q N), halves away from zero")
          ->type_name("Q")
          ->check(local);
  return {neighbours, local_rate};
}

CLI::Option* add_corridor_option(CLI::App& app, PlotSettings& settings) {
  // The parsed corridor is thrown away; the call is made for the exception it raises on bad text,
  // whose message becomes the parse error.
  const CLI::Validator corridor =
      thrown_message_check([](const std::string& text) { parse_corridor(text); }, "");
  return app
      .add_option("--corridor", settings.corridor,
                  "a corridor threshold: recurrent when A <= d < B (with --le, A < d <= B); "
                  "0 <= A < B, and for A > 0 the main diagonal is not recurrent")
      ->type_name("A:B")
      ->check(corridor);
}

// Uses the same parser as the option's check, so both accept the same texts. Only
// std::invalid_argument is turned into a UsageError; other exceptions pass through unchanged.
Threshold corridor_of(const std::string& written) {
  try {
    return parse_corridor(written);
  } catch (const std::invalid_argument& e) {
    throw UsageError(std::string("--corridor: ") + e.what());
  }
}

void add_output_options(CLI::App& app, OutputSettings& settings) {
  app.add_option("-f,--format", settings.format, "output format")
      ->capture_default_str()
      ->check(CLI::IsMember({"table", "csv", "tsv", "json"}));
  app.add_option("-o,--output", settings.output,
                 "write the result to this file (whole or not at all); default standard output")
      ->type_name("FILE");
  app.add_flag("-q,--quiet", settings.quiet, "no progress line");
  app.add_option("--threads", settings.threads, "worker threads (0: all cores)")
      ->capture_default_str()
      ->check(CLI::Range(0, 4096));
}

// The default S = W is not filled in here, so the caller must replace a step of 0. S is not
// compared with W: for W = 100, both S = 50 (overlapping windows) and S = 200 (gaps between them)
// parse.
void add_window_options(CLI::App& app, std::size_t& window, std::size_t& step, const char* what) {
  app.add_option("--window", window, what)
      ->type_name("W")
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 40));
  app.add_option("--step", step, "distance between window starts (default W)")
      ->type_name("S")
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 40));
}

void add_line_options(CLI::App& app, LineSettings& settings) {
  app.add_option("--lmin", settings.lmin, "shortest diagonal line counted by DET, L, ENTR")
      ->capture_default_str()
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 40));
  app.add_option("--vmin", settings.vmin, "shortest vertical line counted by LAM, TT, VENTR")
      ->capture_default_str()
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 40));
}

// The number of inputs may be 0, but at least one trial is required. Neither is compared with the
// number of columns, which is unknown until the input is read.
void add_trial_options(CLI::App& app, TrialSettings& settings, bool single_inputs) {
  if (single_inputs) {
    app.add_option("-k,--inputs", settings.inputs, "input columns per trial")
        ->capture_default_str()
        ->check(CLI::Range(0, 1 << 30));
  }
  app.add_option("-T,--trials", settings.trials, "trials (random choices of columns)")
      ->capture_default_str()
      ->check(CLI::Range(1, kMaxCoverTrials));
  app.add_option("--seed", settings.seed, "seed of the draws (echoed in the result)")
      ->capture_default_str()
      ->check(not_negative());
  app.add_flag("--exclude-target", settings.exclude_target,
               "draw the target from the columns that are not inputs");
}

// The test is asked for by giving --surrogates, whose least value is 1. The other options parse
// without it, and --surrogate-block is accepted beside any method, so combinations are left to the
// caller.
void add_significance_options(CLI::App& app, SignificanceSettings& settings, bool histograms) {
  app.add_option("--surrogates", settings.surrogates,
                 "test every measure against K surrogates (a \"significance\" table)")
      ->type_name("K")
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 30));
  app.add_option("--surrogate-method", settings.method, "method of the surrogates")
      ->capture_default_str()
      ->check(CLI::IsMember({"shuffle", "block", "fourier", "aaft", "iaaft", "twin"}));
  app.add_option("--surrogate-seed", settings.seed, "seed of the surrogates")
      ->capture_default_str()
      ->check(not_negative());
  app.add_option("--surrogate-block", settings.block, "block method: values per block")
      ->type_name("L")
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 40));
  app.add_option("--significance-file", settings.file,
                 "write the significance table to FILE (in the --format) rather than into the "
                 "output; needed with -f csv or tsv, which hold one table a file")
      ->type_name("FILE");
  // Options shared by all callers must be added above this return; below it, a subcommand without
  // histograms would reject them as unknown.
  if (!histograms) return;
  app.add_option("--plot", settings.plot,
                 "draw each measure's surrogate histogram, the data's value marked, into this "
                 "PNG file (gnuplot)")
      ->type_name("FILE.png");
}

}  // namespace rpcover::cli
