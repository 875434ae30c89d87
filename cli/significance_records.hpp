#pragma once

// The test of significance of a plot-based subcommand: its options checked, the test run over
// the ranks of the job, and its table and parameters in the result.

#include <optional>
#include <string>
#include <vector>

#include "cli/plot_pipeline.hpp"
#include "cli/record.hpp"
#include "cli/run_settings.hpp"
#include "surrogates/significance.hpp"

namespace rpcover::cli {

class MpiContext;
class OutputSet;

// Throws UsageError when the settings ask for no test but give one of its other options, for
// the block method without --surrogate-block (or --surrogate-block with another method), for
// a test written as CSV or TSV without --significance-file (one table a file: the result's
// own table and the test's would share one), and for two outputs naming one file.
void check_significance(const SignificanceSettings& settings, const OutputSettings& output);

// Returns the test of `measure` on the plot's one input column against the settings'
// surrogates (the twin plot is the plot's own request; the threshold policy follows its
// threshold), on rank 0; nothing elsewhere or when no test is asked. Collective. Throws
// UsageError for several input columns, DataError naming the input for a series the
// surrogates reject.
std::optional<SignificanceResult> run_significance(const MpiContext& job, const PreparedPlot& plot,
                                                   const MeasureFunction& measure,
                                                   const SignificanceSettings& settings,
                                                   int threads);

// Returns the "significance" table: one row per measure with measure, value, mean, std, z,
// p_greater, p_less, p_two_sided.
Table significance_table(const SignificanceResult& result);

// Appends surrogates, surrogate_method, surrogate_seed (surrogate_block) and threshold_policy
// ("fixed", or "per surrogate": the threshold resolved again on each surrogate).
void add_significance_parameters(Record& parameters, const SignificanceResult& result,
                                 const SignificanceSettings& settings);

// Adds the test's parameters to `document`, and its table unless --significance-file takes
// it, when there is a test; rank 0 only.
void add_significance(Document& document, const std::optional<SignificanceResult>& result,
                      const SignificanceSettings& settings);

// As add_significance, with a table of the caller's (a sweep's, one row per point and measure).
void add_significance_table(Document& document, Table table, const SignificanceResult& result,
                            const SignificanceSettings& settings);

// Stages the --significance-file, when one is given: `table` with the parameters of
// `document` (the result's, with the test's), in `format`.
void stage_significance_file(OutputSet& outputs, Table table, const Document& document,
                             const SignificanceSettings& settings, const std::string& format);

// Stages the test's --significance-file (its significance_table) and --plot (each measure's
// surrogate histogram, the data's value marked) in `outputs`, when there is a test.
void stage_significance(OutputSet& outputs, const std::optional<SignificanceResult>& result,
                        const Document& document, const SignificanceSettings& settings,
                        const std::string& format);

// A second output of a run: a document for a file of its own.
struct SideOutput {
  std::string path;
  Document document;
};

// Writes a run's outputs together (see OutputSet: all or none of them put in place): the side
// documents, the test's --significance-file and --plot, and `document` to -o/--output, each in
// the output's format. Rank 0 only.
void write_tested_outputs(const Document& document, const std::vector<SideOutput>& side,
                          const std::optional<SignificanceResult>& result,
                          const SignificanceSettings& settings, const OutputSettings& output);

}  // namespace rpcover::cli
