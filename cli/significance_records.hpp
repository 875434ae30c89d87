#pragma once

// The test of significance of a plot-based subcommand: its options checked, the test run over
// the ranks of the job, and its table and parameters in the result.

#include <optional>

#include "cli/plot_pipeline.hpp"
#include "cli/record.hpp"
#include "cli/run_settings.hpp"
#include "surrogates/significance.hpp"

namespace rpcover::cli {

class MpiContext;

// Throws UsageError when the settings ask for no test but give one of its other options, for
// the block method without --surrogate-block (or --surrogate-block with another method).
void check_significance(const SignificanceSettings& settings);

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

// Adds the test's table and parameters to `document` and draws its --plot, when there is a
// test; rank 0 only.
void add_significance(Document& document, const std::optional<SignificanceResult>& result,
                      const SignificanceSettings& settings);

}  // namespace rpcover::cli
