/*
 * Carries the shared options of the plot-based subcommands from the command line to a finished
 * plot and its output. The add functions bind options to fields of the caller's settings, which
 * must therefore outlive the parse. A plot is then made in a fixed order: read the columns, embed
 * them, build the rule with a placeholder eps, and resolve the threshold, which fills eps in.
 * Reading, embedding and resolving go through helpers of the MPI job, so its ranks must make these
 * calls together and in the same order.
 */
#include "cli/common_options.hpp"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

#include "cli/atomic_file.hpp"
#include "cli/distributed/shared_input.hpp"
#include "cli/errors.hpp"

namespace rpcover::cli {

// The validator is built on the first call and shared afterwards. CLI11 takes an empty string from
// it as acceptance and any other string as the error message.
const CLI::Validator& positive_finite() {
  static const CLI::Validator validator(
      [](std::string& text) -> std::string {
        double value = 0;
        // Text such as "inf" or "nan" can convert to a double, so a successful conversion is not
        // enough. Infinity would pass a test for value > 0 alone.
        if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) || value <= 0) {
          return fmt::format("{} is not a finite number above 0", text);
        }
        return {};
      },
      "POSITIVE");
  return validator;
}

const CLI::Validator& unit_rate() {
  static const CLI::Validator validator(
      [](std::string& text) -> std::string {
        double value = 0;
        // The range is tested as a negated whole because NaN compares false with everything and so
        // fails it; value <= 0 || value > 1 would let NaN through. 1 is accepted and 0 is not.
        if (!CLI::detail::lexical_cast(text, value) || !(value > 0 && value <= 1)) {
          return fmt::format("{} is not a rate in (0, 1]", text);
        }
        return {};
      },
      "RATE");
  return validator;
}

void add_input_options(CLI::App& app, InputSettings& settings) {
  app.add_option("file", settings.file, "input text file; - or absent reads standard input")
      ->type_name("FILE");
  // An option bound to a vector would otherwise go on taking words, and "-c 2 data.txt" would read
  // data.txt as a second column. With extra arguments off, each -c takes one value.
  app.add_option("-c,--column", settings.columns,
                 "column to read: a 1-based index or a header name; repeat it for several "
                 "columns (default 1)")
      ->type_name("C")
      ->allow_extra_args(false);
  app.add_option("--delimiter", settings.delimiter,
                 "column separator: one character, tab or space (default: detected)")
      ->type_name("D");
}

void add_plot_options(CLI::App& app, PlotSettings& settings, bool thresholds, bool embedding) {
  if (embedding) {
    app.add_option("-m,--dimension", settings.embedding.dimension, "embedding dimension")
        ->capture_default_str()
        ->check(CLI::Range(1, 1 << 20));
    app.add_option("-t,--delay", settings.embedding.delay, "embedding delay")
        ->capture_default_str()
        ->check(CLI::Range(1, 1 << 30));
  }
  app.add_option("-n,--norm", settings.norm, "distance norm")
      ->capture_default_str()
      ->check(CLI::IsMember({"euclidean", "maximum", "manhattan"}));
  app.add_flag("--le", settings.less_equal, "recurrent when d <= eps (default d < eps)");
  // W = 0 leaves out no cell, since |i - j| is never below 0. W = 3 leaves out the main diagonal
  // and the two diagonals on either side of it.
  app.add_option("-w,--theiler", settings.theiler,
                 "Theiler window: cells with |i - j| < W are left out (1: the main diagonal)")
      ->capture_default_str()
      ->check(CLI::Range(std::size_t{0}, std::size_t{1} << 40));
  if (!thresholds) return;
  CLI::Option* eps =
      app.add_option("-e,--eps", settings.eps, "recurrence threshold")->check(positive_finite());
  CLI::Option* eps_std = app.add_option("--eps-std", settings.eps_std,
                                        "threshold as a factor of the input's standard deviation")
                             ->type_name("F")
                             ->check(positive_finite());
  CLI::Option* rate =
      app.add_option("--rate", settings.rate, "choose eps for this recurrence rate in (0, 1]")
          ->type_name("Q")
          ->check(unit_rate());
  // CLI11 records an exclusion on both options, so these three calls cover the three pairs. They
  // refuse two thresholds but not the lack of one, which chosen_threshold tests.
  eps->excludes(eps_std)->excludes(rate);
  eps_std->excludes(rate);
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

Threshold chosen_threshold(const PlotSettings& settings) {
  // Each has_value() counts as 0 or 1, so the sum catches both no threshold and several, also in
  // settings that were not filled by the parser.
  const int given = int{settings.eps.has_value()} + int{settings.eps_std.has_value()} +
                    int{settings.rate.has_value()};
  if (given != 1) throw UsageError("give exactly one of -e/--eps, --eps-std, --rate");
  if (settings.eps) return {ThresholdMode::fixed, *settings.eps};
  if (settings.eps_std) return {ThresholdMode::std_factor, *settings.eps_std};
  // The count was 1 and the other two are empty, so rate holds a value here.
  return {ThresholdMode::rate, *settings.rate};
}

RecurrenceRule rule_of(const PlotSettings& settings, double eps) {
  return {parse_norm(settings.norm),
          settings.less_equal ? Comparison::less_equal : Comparison::less, eps};
}

// The spans point into the vectors of `input` and copy no numbers. They become invalid when
// `input` is destroyed or its columns are resized.
std::vector<std::span<const double>> column_spans(const InputColumns& input) {
  std::vector<std::span<const double>> spans;
  for (const std::vector<double>& column : input.columns) spans.emplace_back(column);
  return spans;
}

PhaseSpace embed_input(const InputColumns& input, const EmbeddingOptions& embedding) {
  const std::vector<std::span<const double>> spans = column_spans(input);
  try {
    return embed(std::span<const std::span<const double>>(spans), embedding);
  } catch (const std::invalid_argument& e) {
    throw DataError(fmt::format("{}: {}", input.source, e.what()));
  }
}

InputColumns read_input(const InputSettings& input) {
  ReaderOptions reader;
  reader.columns = input.columns;
  // Parsed before the input is read, so a bad delimiter is reported without waiting for the data.
  // With no delimiter given, the default of ReaderOptions stays in force.
  if (!input.delimiter.empty()) reader.delimiter = parse_delimiter(input.delimiter);
  return input_from_root(MpiContext::current(), [&] { return read_columns(input.file, reader); });
}

// Needs the plot's input, space, norm and comparison to be set already. It does not read rule.eps,
// so that may hold a placeholder or the value of an earlier threshold, and the function can be
// called again on the same plot.
void resolve_on(PreparedPlot& plot, const Threshold& threshold, std::size_t theiler, int threads,
                const ProgressCallback& progress) {
  const std::vector<std::span<const double>> spans = column_spans(plot.input);
  ThresholdOptions options;
  options.theiler = theiler;
  options.threads = threads;
  options.progress = progress;
  plot.threshold = threshold;
  // Under MPI rank 0 searches (a rate costs a pass over the plot) and sends the result.
  plot.resolved = computed_on_root(MpiContext::current(), [&] {
    // The conversion to DataError sits inside the function handed to computed_on_root, so an
    // argument the library rejects leaves it already naming the input.
    return library_call(plot.input, [&] {
      return resolve_threshold(threshold, std::span<const std::span<const double>>(spans),
                               plot.space, plot.rule.norm, plot.rule.comparison, options);
    });
  });
  // Set from the shared result, so that the ranks compare distances with the same eps.
  plot.rule.eps = plot.resolved.eps;
}

PreparedPlot plot_of(InputColumns input, const PlotSettings& plot, int threads,
                     const ProgressCallback& progress) {
  // Taken before the embedding, so settings without exactly one threshold fail before that work
  // starts.
  const Threshold threshold = chosen_threshold(plot);
  PreparedPlot prepared;
  // The move comes first because embed_input and resolve_on both read the columns from `prepared`;
  // the parameter `input` must not be used after it.
  prepared.input = std::move(input);
  prepared.space =
      agreed(MpiContext::current(), [&] { return embed_input(prepared.input, plot.embedding); });
  // The 0 stands in for eps until resolve_on overwrites it. With --eps-std or --rate the value
  // cannot be known before the data has been looked at.
  prepared.rule = rule_of(plot, 0);
  resolve_on(prepared, threshold, plot.theiler, threads, progress);
  return prepared;
}

PreparedPlot prepare_plot(const InputSettings& input, const PlotSettings& plot, int threads,
                          const ProgressCallback& progress) {
  chosen_threshold(plot);  // a usage error is reported before the input is read
  return plot_of(read_input(input), plot, threads, progress);
}

namespace {

std::string threshold_name(ThresholdMode mode) {
  switch (mode) {
    case ThresholdMode::std_factor:
      return "eps_std";
    case ThresholdMode::rate:
      return "rate";
    // A fixed threshold leaves the switch and takes the name after it, "eps".
    case ThresholdMode::fixed:
      break;
  }
  return "eps";
}

}  // namespace

Record plot_parameters(const PreparedPlot& plot, const PlotSettings& settings) {
  Record record = {
      {"input", plot.input.source},
      {"columns", plot.input.names},
      {"dimension", std::int64_t{settings.embedding.dimension}},
      {"delay", std::int64_t{settings.embedding.delay}},
      {"norm", std::string(norm_name(plot.rule.norm))},
      {"comparison", std::string(comparison_name(plot.rule.comparison))},
      {"threshold", threshold_name(plot.threshold.mode)},
  };
  // The value asked for is recorded under a name of its own: --rate 0.05 gives threshold "rate"
  // and target_rate 0.05, while the rate achieved appears as "rate" in threshold_fields. A fixed
  // eps adds nothing here, since threshold_fields writes eps in each mode.
  if (plot.threshold.mode == ThresholdMode::std_factor) {
    record.push_back({"eps_std", plot.threshold.value});
  } else if (plot.threshold.mode == ThresholdMode::rate) {
    record.push_back({"target_rate", plot.threshold.value});
  }
  record.push_back({"theiler", std::uint64_t{settings.theiler}});
  return record;
}

Record threshold_fields(std::size_t n, const ResolvedThreshold& resolved,
                        const Threshold& threshold) {
  Record record = {{"n", std::uint64_t{n}}, {"eps", resolved.eps}};
  if (threshold.mode == ThresholdMode::rate) record.push_back({"rate", resolved.rate});
  return record;
}

void write_document(const Document& document, const OutputSettings& settings) {
  if (!MpiContext::current().is_root()) return;  // rank 0 writes for the whole MPI job
  write_output(settings.output, render(document, parse_format(settings.format)));
}

}  // namespace rpcover::cli
