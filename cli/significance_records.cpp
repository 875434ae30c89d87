/*
 * Checks the options of the surrogate test, runs it and places its results among the outputs of a
 * run. check_significance belongs before the computation; run_significance gives an empty result
 * when no surrogates were asked, and the functions that take the optional result then add nothing.
 * The table goes either into the main document or into a file of its own: add_significance_table
 * and stage_significance_file decide this by the same test on settings.file and must stay in step.
 * The main document has to receive the test's parameters before it is staged, because the separate
 * file copies them.
 */
#include "cli/significance_records.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <string>
#include <utility>
#include <vector>

#include "cli/atomic_file.hpp"
#include "cli/distributed/distributed_significance.hpp"
#include "cli/distributed/mpi_context.hpp"
#include "cli/errors.hpp"
#include "cli/gnuplot_figure.hpp"
#include "cli/option_checks.hpp"
#include "cli/output_writers.hpp"
#include "surrogates/plot_measures.hpp"

namespace rpcover::cli {

void check_significance(const SignificanceSettings& settings, const OutputSettings& output) {
  if (settings.surrogates == 0) {
    // A default object supplies the values that count as not given. Typing a default, such as
    // --surrogate-method fourier, therefore passes without --surrogates.
    const SignificanceSettings none;
    std::vector<std::string> given;
    if (settings.method != none.method) given.emplace_back("--surrogate-method");
    if (settings.seed != none.seed) given.emplace_back("--surrogate-seed");
    if (settings.block != 0) given.emplace_back("--surrogate-block");
    if (!settings.file.empty()) given.emplace_back("--significance-file");
    if (!settings.plot.empty()) given.emplace_back("--plot");
    if (!given.empty()) {
      // Names the stray options in one message: with a seed and a plot given it reads
      // "--surrogate-seed, --plot need --surrogates K", and a single option takes "needs".
      throw UsageError(fmt::format("{} {} --surrogates K", fmt::join(given, ", "),
                                   given.size() == 1 ? "needs" : "need"));
    }
    // The checks below concern a test that will run, so without surrogates they are skipped.
    return;
  }
  const Format format = parse_format(output.format);
  if (settings.file.empty() && (format == Format::csv || format == Format::tsv)) {
    throw UsageError(fmt::format(
        "-f {} holds one table a file: give --significance-file FILE for the significance table",
        output.format));
  }
  if (!settings.file.empty() && same_output(settings.file, output.output)) {
    throw UsageError("--significance-file and -o/--output name the same file: give two files");
  }
  if (!settings.plot.empty() &&
      (same_output(settings.plot, output.output) || same_output(settings.plot, settings.file))) {
    throw UsageError("--plot names the same file as another output: give two files");
  }
  // The block length and the block method are required together. A length given with another
  // method is refused rather than ignored; 0 counts as not given.
  const bool block = settings.method == "block";
  if (block && settings.block == 0) {
    throw UsageError("--surrogate-method block needs --surrogate-block L");
  }
  if (!block && settings.block != 0) {
    throw UsageError("--surrogate-block is for --surrogate-method block");
  }
}

std::optional<SignificanceResult> run_significance(const MpiContext& job, const PreparedPlot& plot,
                                                   const MeasureFunction& measure,
                                                   const SignificanceSettings& settings,
                                                   int threads) {
  // Returns before the column check, so input of several columns stays allowed when no test is
  // asked.
  if (settings.surrogates == 0) return std::nullopt;
  if (plot.input.columns.size() != 1) {
    throw UsageError("--surrogates tests one series: give one -c/--column");
  }
  SignificanceOptions options;
  options.surrogates = settings.surrogates;
  options.surrogate.method = parse_surrogate_method(settings.method);
  options.surrogate.seed = settings.seed;
  options.surrogate.block_length = settings.block;
  // Filled in whatever the method is; the plot's request is the source, so these options follow
  // the plot that was measured.
  options.surrogate.twin = twin_options_of(plot.request);
  options.surrogate.threads = threads;
  options.threshold_policy = threshold_policy(plot.request.threshold);
  return library_call(plot.input, [&] {
    // The test starts from the input column, not from the plot's vectors, so `measure` must itself
    // carry what is needed to get from a series to its measures.
    return distributed_significance(job, plot.input.columns.front(), measure, options);
  });
}

// Gives one row for each measure, in the order of the result. As a guide to the p columns, with 99
// surrogates of which 4 reach the value or more, p_greater is (4 + 1) / (99 + 1) = 0.05; if that
// is the smaller side, p_two_sided is 0.1.
Table significance_table(const SignificanceResult& result) {
  Table table{"significance", {}};
  for (const MeasureTest& t : result.measures) {
    table.rows.push_back({{"measure", t.name},
                          {"value", t.data},
                          {"mean", t.mean},
                          {"std", t.standard_deviation},
                          {"z", t.z},
                          {"p_greater", t.p_greater},
                          {"p_less", t.p_less},
                          {"p_two_sided", t.p_two_sided}});
  }
  return table;
}

void add_significance_parameters(Record& parameters, const SignificanceResult& result,
                                 const SignificanceSettings& settings) {
  parameters.push_back({"surrogates", std::uint64_t{result.surrogates}});
  parameters.push_back({"surrogate_method", std::string(surrogate_method_name(result.method))});
  parameters.push_back({"surrogate_seed", std::uint64_t{result.seed}});
  // Taken from the settings and left out when 0, which after check_significance means that the
  // method is not block.
  if (settings.block != 0) parameters.push_back({"surrogate_block", std::uint64_t{settings.block}});
  parameters.push_back(
      {"threshold_policy", std::string(threshold_policy_name(result.threshold_policy))});
}

void add_significance(Document& document, const std::optional<SignificanceResult>& result,
                      const SignificanceSettings& settings) {
  if (!result) return;
  add_significance_table(document, significance_table(*result), *result, settings);
}

void add_significance_table(Document& document, Table table, const SignificanceResult& result,
                            const SignificanceSettings& settings) {
  // Added to the main document even when the table goes elsewhere, so the output still tells which
  // test was run.
  add_significance_parameters(document.parameters, result, settings);
  if (settings.file.empty()) document.tables.push_back(std::move(table));
}

void stage_significance_file(OutputSet& outputs, Table table, const Document& document,
                             const SignificanceSettings& settings, const std::string& format) {
  if (settings.file.empty()) return;
  Document own;
  own.tables.push_back(std::move(table));
  // The document must already have passed through add_significance_table; otherwise the separate
  // file would lack the test's parameters.
  own.parameters = document.parameters;
  outputs.stage_text(settings.file, render(own, parse_format(format)));
}

void stage_significance(OutputSet& outputs, const std::optional<SignificanceResult>& result,
                        const Document& document, const SignificanceSettings& settings,
                        const std::string& format) {
  if (!result) return;
  stage_significance_file(outputs, significance_table(*result), document, settings, format);
  // The figure is independent of the table's file: either can be asked without the other.
  if (settings.plot.empty()) return;
  std::vector<HistogramPanel> panels;
  // A panel takes the surrogates' values together with the value of the data, to be shown against
  // them.
  for (const MeasureTest& t : result->measures) panels.push_back({t.name, t.values, t.data});
  draw_histograms(panels, settings.plot, &outputs);
}

void write_tested_outputs(const Document& document, const std::vector<SideOutput>& side,
                          const std::optional<SignificanceResult>& result,
                          const SignificanceSettings& settings, const OutputSettings& output) {
  const Format format = parse_format(output.format);
  OutputSet outputs;
  for (const SideOutput& s : side) outputs.stage_text(s.path, render(s.document, format));
  stage_significance(outputs, result, document, settings, output.format);
  outputs.stage_text(output.output, render(document, format));
  // Comes after everything has been rendered and staged, so an exception on the way skips the
  // commit altogether.
  outputs.commit();
}

}  // namespace rpcover::cli
