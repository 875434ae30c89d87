/*
 * Computes the delay curves of one column and, where the run needs them, its dimension curves,
 * then turns them into tables, a parameter record and a picture. compute_embed fills an EmbedRun
 * in two steps: the delay step comes first because its mutual information minimum is the delay of
 * the dimension step unless the user gives one. embed_document and draw_embed only read the filled
 * run, so they come after it. add_embed_command binds the options to one shared EmbedSettings and
 * returns the callback that runs these steps, in which rank 0 alone writes output.
 */
#include "cli/embed_command.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <memory>

#include <CLI/CLI.hpp>

#include "cli/atomic_file.hpp"
#include "cli/distributed/mpi_context.hpp"
#include "cli/errors.hpp"
#include "cli/gnuplot_figure.hpp"
#include "cli/output_writers.hpp"
#include "cli/plot_options.hpp"
#include "cli/plot_pipeline.hpp"

namespace rpcover::cli {

namespace {

// Returns whether the run needs the dimension step: every table but the delay table alone,
// and the picture.
bool wants_dimensions(const EmbedSettings& settings) {
  // An empty table name means all tables, so it passes the first test too. With --table delay and
  // --plot the second test still asks for the dimension step, as the picture has a panel for it.
  return settings.table != "delay" || !settings.plot_file.empty();
}

// Returns the options of the dimension step at `delay`.
DimensionOptions dimension_options(const EmbedSettings& settings, int delay) {
  DimensionOptions options = settings.dimension;
  options.delay = delay;
  // Without --norm the option is left as it was, so that each of the two estimates can use its own
  // default norm.
  if (settings.norm) options.norm = parse_norm(*settings.norm);
  options.threads = settings.output.threads;
  return options;
}

// Returns a suggestion as a value: the number, or none ("none" as text, null in JSON).
Value suggestion(const std::optional<int>& value, bool text) {
  if (value) return std::int64_t{*value};
  if (text) return std::string("none");
  return std::monostate{};
}

Record suggestions_record(const EmbedRun& run, bool text) {
  Record record = {
      {"n", std::uint64_t{run.input.columns.front().size()}},
      {"delay_mutual_information", suggestion(run.information.first_minimum, text)},
      {"delay_autocorrelation_zero", suggestion(run.correlation.first_zero, text)},
      {"delay_autocorrelation_1_e", suggestion(run.correlation.below_inverse_e, text)},
  };
  // The dimension entries are left out when the step did not run, which keeps \"not computed\"
  // apart from \"computed, but nothing to suggest\"; the latter is written as none.
  if (run.dimensions) {
    record.push_back({"dimension_fnn", suggestion(run.estimates.false_neighbours.suggested, text)});
    record.push_back({"dimension_cao", suggestion(run.estimates.cao.suggested, text)});
  }
  return record;
}

std::vector<Record> delay_records(const EmbedRun& run) {
  std::vector<Record> rows;
  // The index is the delay itself, starting at 0. Both curves were computed up to the same largest
  // delay, so one index serves both.
  for (std::size_t tau = 0; tau < run.information.information.size(); ++tau) {
    rows.push_back({{"tau", std::uint64_t{tau}},
                    {"mutual_information", run.information.information[tau]},
                    {"autocorrelation", run.correlation.correlation[tau]}});
  }
  return rows;
}

std::vector<Record> dimension_records(const EmbedRun& run) {
  std::vector<Record> rows;
  // The rows of both estimates come from one estimate_dimension call and are paired by position; m
  // is taken from the false neighbour row. Without a dimension step there are no rows to pair and
  // the table is empty.
  for (std::size_t k = 0; k < run.estimates.false_neighbours.rows.size(); ++k) {
    const FalseNeighbourRow& f = run.estimates.false_neighbours.rows[k];
    const CaoRow& c = run.estimates.cao.rows[k];
    rows.push_back({{"m", std::int64_t{f.dimension}},
                    {"fnn_distance", f.distance_share},
                    {"fnn_size", f.size_share},
                    {"fnn", f.share},
                    {"E1", c.e1},
                    {"E2", c.e2}});
  }
  return rows;
}

Record embed_parameters(const EmbedRun& run, const EmbedSettings& settings) {
  Record record = {{"input", run.input.source},
                   {"columns", run.input.names},
                   {"max_delay", std::int64_t{settings.information.max_delay}},
                   {"bins", std::int64_t{settings.information.bins}}};
  // Without the dimension step its settings had no effect on the results, so they are not
  // recorded.
  if (!run.dimensions) return record;
  // Built by the same function and from the same delay as in compute_embed, so the record shows
  // the options the estimates ran with.
  const DimensionOptions d = dimension_options(settings, run.delay);
  // The norms are read from the options derived for each estimate, not from d itself, because the
  // two can differ when --norm is not given.
  const Record dimension = {{"delay", std::int64_t{d.delay}},
                            {"max_dimension", std::int64_t{d.max_dimension}},
                            {"theiler", std::uint64_t{d.theiler}},
                            {"rtol", d.r_tol},
                            {"atol", d.a_tol},
                            {"fnn_threshold", d.fnn_threshold},
                            {"cao_tolerance", d.cao_tolerance},
                            {"fnn_norm", std::string(norm_name(false_neighbour_options(d).norm))},
                            {"cao_norm", std::string(norm_name(cao_options(d).norm))}};
  record.insert(record.end(), dimension.begin(), dimension.end());
  return record;
}

// Adds a mark labelled "WHAT VALUE" for a suggestion that exists.
void mark(std::vector<Mark>& marks, const std::optional<int>& value, const char* what) {
  // A minimum at 12 passed with \"MI minimum\" gives a mark at 12 labelled \"MI minimum 12\"; an
  // empty value adds nothing.
  if (value) marks.push_back({static_cast<double>(*value), fmt::format("{} {}", what, *value)});
}

// Stages the two panels of --plot (the delay and the dimension estimates) in `outputs`.
void draw_embed(const EmbedRun& run, const EmbedSettings& settings, OutputSet& outputs) {
  // The panel draws the same records the delay table holds. The x and y names below are keys of
  // those records, so a key renamed in delay_records has to be renamed here as well.
  Panel delays{delay_records(run), {}};
  delays.figure.title = fmt::format("rpcover embed: delay of {}", run.input.source);
  delays.figure.x = "tau";
  delays.figure.y = {"mutual_information", "autocorrelation"};
  mark(delays.figure.marks, run.information.first_minimum, "MI minimum");
  mark(delays.figure.marks, run.correlation.first_zero, "ACF zero");
  // These rows exist whenever a picture is drawn, because wants_dimensions is true for any run
  // with a plot file.
  Panel dimensions{dimension_records(run), {}};
  dimensions.figure.title = fmt::format("dimension at delay {}", run.delay);
  dimensions.figure.x = "m";
  dimensions.figure.y = {"fnn", "E1", "E2"};
  mark(dimensions.figure.marks, run.estimates.false_neighbours.suggested, "FNN");
  mark(dimensions.figure.marks, run.estimates.cao.suggested, "Cao");
  // Pointers make the loop set the size on the panels themselves and not on copies; it has to
  // happen before they are handed to draw_panels.
  for (Panel* panel : {&delays, &dimensions}) {
    panel->figure.width = 800;
    panel->figure.height = 600;
  }
  draw_panels({delays, dimensions}, settings.plot_file, &outputs);
}

}  // namespace

EmbedRun compute_embed(const MpiContext& job, const EmbedSettings& settings) {
  const Format format = parse_format(settings.output.format);
  // Tested before the input is read, so a bad combination of options is reported without waiting
  // for a large file.
  if ((format == Format::csv || format == Format::tsv) && settings.table.empty()) {
    throw UsageError("csv and tsv hold one table: choose --table delay, dimension or suggestions");
  }
  EmbedRun run;
  run.input = read_input(job, settings.input);
  // The later functions take columns.front() as the series and rely on there being exactly one
  // column.
  if (run.input.columns.size() != 1) {
    throw UsageError(fmt::format("embed takes one column, not {}", run.input.columns.size()));
  }
  const std::span<const double> series(run.input.columns.front());
  library_call(run.input, [&] {
    run.information = mutual_information(series, settings.information);
    run.correlation = autocorrelation(series, settings.information.max_delay);
  });
  // Returning before the check below lets a series without a minimum still produce its delay
  // table; only the dimension step needs a delay.
  if (!wants_dimensions(settings)) return run;
  if (!settings.delay && !run.information.first_minimum) {
    throw DataError(fmt::format(
        "{}: the mutual information has no first minimum within --max-delay {}; give the "
        "delay with -t",
        run.input.source, settings.information.max_delay));
  }
  // From here on this flag tells the record and document functions that the estimates are filled
  // in.
  run.dimensions = true;
  // A given delay wins over the minimum: with -t 8 and a minimum at 12 the step runs at 8, without
  // -t at 12. The final 0 is never used, since the check above has thrown when both are missing.
  run.delay = settings.delay.value_or(run.information.first_minimum.value_or(0));
  const DimensionOptions options = dimension_options(settings, run.delay);
  library_call(run.input, [&] { run.estimates = estimate_dimension(series, options); });
  return run;
}

Document embed_document(const EmbedRun& run, const EmbedSettings& settings) {
  // Only the table format spells a missing suggestion as the word none; the other formats get an
  // empty value.
  const bool text = parse_format(settings.output.format) == Format::table;
  const bool all = settings.table.empty();
  Document document;
  if (all || settings.table == "suggestions") {
    document.tables.push_back({"", {suggestions_record(run, text)}});
  }
  if (all || settings.table == "delay") document.tables.push_back({"delay", delay_records(run)});
  // Both conditions matter: with --table delay and --plot the dimensions are computed for the
  // picture but stay out of the document. Their settings still appear among the parameters, which
  // go by run.dimensions alone.
  if (run.dimensions && (all || settings.table == "dimension")) {
    document.tables.push_back({"dimension", dimension_records(run)});
  }
  document.parameters = embed_parameters(run, settings);
  return document;
}

Subcommand add_embed_command(CLI::App& app) {
  // The options below keep references to these fields and fill them during parsing, after this
  // function has returned. The callback holds a copy of the shared pointer, so the settings live
  // as long as it does.
  auto s = std::make_shared<EmbedSettings>();
  CLI::App* sub = app.add_subcommand("embed", "the curves that choose the delay and the dimension");
  add_input_options(*sub, s->input);
  sub->add_option("--max-delay", s->information.max_delay,
                  "largest delay of the mutual information and the autocorrelation")
      ->capture_default_str()
      ->check(CLI::Range(1, 1 << 30));
  sub->add_option("--bins", s->information.bins,
                  "equal-width bins per axis of the mutual information's histogram")
      ->capture_default_str()
      ->check(CLI::Range(2, 1 << 16));
  // The field stays empty when the option is absent, which is how compute_embed knows to take the
  // minimum instead.
  sub->add_option("-t,--delay", s->delay,
                  "delay of the dimension step (default: the first minimum of the mutual "
                  "information)")
      ->type_name("TAU")
      ->check(CLI::Range(1, 1 << 30));
  sub->add_option("--max-dimension", s->dimension.max_dimension,
                  "largest dimension m of FNN and Cao")
      ->capture_default_str()
      ->check(CLI::Range(1, 1 << 10));
  // The lower limit of 1 keeps a point from being its own nearest neighbour, as |i - j| >= 1 rules
  // out j = i.
  sub->add_option("-w,--theiler", s->dimension.theiler,
                  "Theiler window: nearest neighbours j of i need |i - j| >= W")
      ->capture_default_str()
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 40));
  sub->add_option("--rtol", s->dimension.r_tol, "FNN distance criterion R_tol")
      ->capture_default_str()
      ->check(positive_finite());
  sub->add_option("--atol", s->dimension.a_tol, "FNN size criterion A_tol")
      ->capture_default_str()
      ->check(positive_finite());
  sub->add_option("--fnn-threshold", s->dimension.fnn_threshold,
                  "suggest the first m whose share of false neighbours is below this, in (0, 1]")
      ->capture_default_str()
      ->check(unit_rate());
  sub->add_option("--cao-tolerance", s->dimension.cao_tolerance,
                  "suggest the first m from which E1 changes by at most this")
      ->capture_default_str()
      ->check(positive_finite());
  // No default is captured here because there is no single one: an absent option means a different
  // norm for each estimate.
  sub->add_option("-n,--norm", s->norm,
                  "norm of both dimension estimates (default: Euclidean for FNN, maximum for Cao)")
      ->check(CLI::IsMember({"euclidean", "maximum", "manhattan"}));
  // Left empty, the setting selects all tables, which compute_embed refuses for csv and tsv.
  sub->add_option("--table", s->table,
                  "write only this table: the delay curves, the dimension curves or the "
                  "suggestions (csv and tsv need it: one table per file)")
      ->check(CLI::IsMember({"delay", "dimension", "suggestions"}));
  sub->add_option("--plot", s->plot_file,
                  "also draw the delay and the dimension curves with the suggestions marked "
                  "into this PNG file (with gnuplot)")
      ->type_name("FILE.png");
  add_output_options(*sub, s->output);
  sub->footer(
      "Delay: the auto mutual information I(tau) in nats (a histogram of --bins equal-width "
      "bins over the range of the series) with its first local minimum, and the "
      "autocorrelation with its first zero crossing and its first fall below 1/e, for tau = 0 "
      "... --max-delay. Dimension, for m = 1 ... --max-dimension at the delay -t (default: "
      "the minimum of I): the shares of false nearest neighbours (Kennel et al. 1992; by "
      "distance, by size, by either) with the first m below --fnn-threshold, and Cao's E1 and "
      "E2 (1997) with the first m from which E1 saturates. Nearest neighbours are exact and "
      "leave out |i - j| < theiler. A suggestion that does not exist is \"none\" (null in "
      "JSON); without -t a mutual information without a minimum is a data error. The table "
      "format and JSON hold the suggestions, the delay table and the dimension table; csv and "
      "tsv one of them, chosen by --table.\n"
      "Examples:\n"
      "  rpcover embed data.txt --plot embed.png\n"
      "  rpcover embed data.csv -c pressure --max-delay 50 -f json -o embed.json\n"
      "  rpcover embed data.txt -t 8 --table dimension -f csv > dimension.csv\n");
  return {sub, [s](const MpiContext& job) {
            // Called ahead of the rank test because it takes the job's context to read the input;
            // the other ranks leave after it with no output staged.
            const EmbedRun run = compute_embed(job, *s);
            if (!job.is_root()) return;
            OutputSet outputs;  // the picture and the table put in place together
            if (!s->plot_file.empty()) draw_embed(run, *s, outputs);
            outputs.stage_text(s->output.output,
                               render(embed_document(run, *s), parse_format(s->output.format)));
            // Comes last, so an exception while drawing or rendering leaves before anything is
            // committed.
            outputs.commit();
          }};
}

}  // namespace rpcover::cli
