#pragma once

// `rpcover plot -o FILE.png`: the picture of the recurrence plot (and with --figure, the
// picture with axes).

#include <cstddef>
#include <string>

#include "cli/plot_figure.hpp"
#include "cli/plot_image.hpp"
#include "cli/plot_pipeline.hpp"
#include "cli/progress_display.hpp"
#include "cli/run_settings.hpp"
#include "cli/subcommand.hpp"

namespace rpcover::cli {

struct PlotCommandSettings {
  InputSettings input;
  PlotSettings plot;
  std::string output;
  std::string figure;       // --figure FILE.png: the picture with axes (gnuplot), "" for none
  std::size_t size = 1000;  // largest picture side in pixels
  int threads = 0;
  bool quiet = false;
  std::string cross;  // --cross B
  std::string joint;  // --joint B
  bool theiler_given = false;
  bool distances = false;  // --distances: the distances in grey, no threshold
};

// Returns the picture the settings ask for (reads, embeds and resolves the threshold first):
// of the recurrence plot, or of the cross or joint plot with the second file.
// The plot subcommand runs on rank 0 alone, so `job` is a job of one process. Fills `figure`,
// when given, with the words of the plot's figure.
PlotImage compute_plot(const MpiContext& job, const PlotCommandSettings& settings,
                       ProgressDisplay& display, PlotFigure* figure = nullptr);

// Adds the subcommand to `app`.
Subcommand add_plot_command(CLI::App& app);

}  // namespace rpcover::cli
