/*
 * Registers the grey distance picture as a flag of the plot command and draws it, comparing a
 * single series with itself or, when settings.cross is filled, the first series with the second.
 */
#include "cli/distance_plot.hpp"

#include <CLI/CLI.hpp>

#include "cli/missing_values.hpp"
#include "phase/distance_image.hpp"

namespace rpcover::cli {

void add_distances_option(CLI::App& sub, PlotCommandSettings& settings) {
  CLI::Option* distances = sub.add_flag(
      "--distances", settings.distances,
      "draw the distances, no threshold: each pixel grey by the mean distance of its block "
      "(one cell a pixel when the plot fits), linear from black for 0 to white for the "
      "largest block mean of the picture");
  for (const char* name : {"--eps", "--eps-std", "--rate", "--eps-max", "--eps-mean", "--corridor",
                           "--neighbours", "--local-rate", "--joint", "--figure"}) {
    // The lookup gives null for a name not registered on sub, and that name is skipped. An option
    // added to sub after this call therefore gets no exclusion.
    if (CLI::Option* other = sub.get_option_no_throw(name)) distances->excludes(other);
  }
}

PlotImage compute_distance_plot(const MpiContext& job, const PlotCommandSettings& settings,
                                ProgressDisplay& display) {
  refuse_missing(settings.input, "with --distances",
                 "a distance of a vector that reads a missing sample is not known");
  // The threshold is never used: a fixed one keeps the preparation to the embedding.
  PlotSettings plot = settings.plot;
  plot.eps = 1.0;
  const ProgressCallback work = display.phase("drawing the distances", 0, 1);
  if (settings.cross.empty()) {
    const PreparedPlot prepared = prepare_plot(job, settings.input, plot, settings.threads, {});
    // The same space is passed twice, so both axes run over the vectors of the one series. The
    // norm is read from the prepared request, not from the settings.
    return distance_image(prepared.space, prepared.space, prepared.request.norm, settings.size,
                          settings.threads, work);
  }
  const PreparedPlot prepared = prepare_paired_plot(job, settings.input, settings.cross,
                                                    PlotKind::cross, plot, settings.threads, {});
  // The cross picture takes its two axes from the two spaces of one prepared pair.
  return library_call(prepared.input, [&] {
    return distance_image(prepared.space, prepared.second.space, prepared.request.norm,
                          settings.size, settings.threads, work);
  });
}

}  // namespace rpcover::cli
