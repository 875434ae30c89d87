/*
 * Guards the commands that need a plot of one eps against --neighbours and --local-rate, and
 * measures the plot of fixed neighbours for those that take it. The guards share the test
 * asks_neighbours and do nothing when neither option was given.
 */
#include "cli/neighbour_runs.hpp"

#include <string>

#include "cli/distributed/distributed_rqa.hpp"
#include "cli/errors.hpp"
#include "phase/neighbour_request.hpp"
#include "rqa/neighbour_rqa.hpp"

namespace rpcover::cli {

bool asks_neighbours(const PlotSettings& plot) {
  return plot.neighbours.has_value() || plot.local_rate.has_value();
}

void refuse_with_neighbours(const PlotSettings& plot, bool refused, const char* for_what,
                            const char* options) {
  if (!refused || !asks_neighbours(plot)) return;
  throw UsageError(std::string("--neighbours and --local-rate are ") + for_what + ", not with " +
                   options);
}

void refuse_neighbours(const PlotSettings& plot, const char* why) {
  if (asks_neighbours(plot)) throw UsageError(std::string("--neighbours and --local-rate ") + why);
}

void check_neighbour_significance(const PlotSettings& plot, const SignificanceSettings& test) {
  // Zero surrogates mean that no test is run, so the method's name alone is no reason to refuse.
  if (test.surrogates != 0 && test.method == "twin") {
    refuse_neighbours(plot,
                      "give no eps for the twin surrogates' plot: take another "
                      "--surrogate-method");
  }
}

std::optional<RqaMeasures> neighbour_measures(const MpiContext& job, const PreparedPlot& plot,
                                              const RqaOptions& options) {
  // options.threads serves both the neighbour search and the measures taken from its plot.
  return measures_on_root(job, [&] {
    return neighbour_rqa(request_neighbour_plot(plot.request, plot.space, options.threads),
                         options);
  });
}

}  // namespace rpcover::cli
