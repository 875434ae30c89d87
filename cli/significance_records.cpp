#include "cli/significance_records.hpp"

#include <string>

#include "cli/distributed/distributed_significance.hpp"
#include "cli/distributed/mpi_context.hpp"
#include "cli/errors.hpp"
#include "cli/gnuplot_figure.hpp"
#include "surrogates/plot_measures.hpp"

namespace rpcover::cli {

void check_significance(const SignificanceSettings& settings) {
  if (settings.surrogates == 0) {
    const SignificanceSettings none;
    if (settings.method != none.method || settings.seed != none.seed || settings.block != 0 ||
        !settings.plot.empty()) {
      throw UsageError(
          "--surrogate-method, --surrogate-seed, --surrogate-block and --plot need "
          "--surrogates K");
    }
    return;
  }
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
  if (settings.surrogates == 0) return std::nullopt;
  if (plot.input.columns.size() != 1) {
    throw UsageError("--surrogates tests one series: give one -c/--column");
  }
  SignificanceOptions options;
  options.surrogates = settings.surrogates;
  options.surrogate.method = parse_surrogate_method(settings.method);
  options.surrogate.seed = settings.seed;
  options.surrogate.block_length = settings.block;
  options.surrogate.twin = twin_options_of(plot.request);
  options.surrogate.threads = threads;
  options.threshold_policy = threshold_policy(plot.request.threshold);
  return library_call(plot.input, [&] {
    return distributed_significance(job, plot.input.columns.front(), measure, options);
  });
}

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
  if (settings.block != 0) parameters.push_back({"surrogate_block", std::uint64_t{settings.block}});
  parameters.push_back(
      {"threshold_policy", std::string(threshold_policy_name(result.threshold_policy))});
}

void add_significance(Document& document, const std::optional<SignificanceResult>& result,
                      const SignificanceSettings& settings) {
  if (!result) return;
  document.tables.push_back(significance_table(*result));
  add_significance_parameters(document.parameters, *result, settings);
  if (settings.plot.empty()) return;
  std::vector<HistogramPanel> panels;
  for (const MeasureTest& t : result->measures) panels.push_back({t.name, t.values, t.data});
  draw_histograms(panels, settings.plot);
}

}  // namespace rpcover::cli
