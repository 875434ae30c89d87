/*
 * Draws a recurrence, cross, joint or distance plot as a PNG, bare or with axes through gnuplot.
 * The command's callback checks the outputs, calls compute_plot for the image and the description
 * of its figure, then stages the files asked for and commits them together. compute_plot refuses
 * option pairs that do not go together before it reads input for a thresholded plot, prepares the
 * plot with its threshold, and hands it to the drawing function of its kind.
 */
#include "cli/plot_command.hpp"

#include <cctype>
#include <memory>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

#include "cli/atomic_file.hpp"
#include "cli/distance_plot.hpp"
#include "cli/errors.hpp"
#include "cli/missing_values.hpp"
#include "cli/neighbour_runs.hpp"
#include "cli/option_checks.hpp"
#include "cli/plot_options.hpp"
#include "cli/progress_display.hpp"
#include "phase/neighbour_request.hpp"

namespace rpcover::cli {

namespace {

// Refuses an output name that does not end in .png (any case): only PNG is written, and a
// picture under another name would be misread.
const CLI::Validator& png_name() {
  static const CLI::Validator validator(
      [](std::string& name) -> std::string {
        // A name shorter than four characters gives an empty tail, so the size test below stops
        // before any index is read.
        const std::string_view tail =
            name.size() >= 4 ? std::string_view(name).substr(name.size() - 4) : "";
        const bool png = tail.size() == 4 && tail[0] == '.' &&
                         std::tolower(static_cast<unsigned char>(tail[1])) == 'p' &&
                         std::tolower(static_cast<unsigned char>(tail[2])) == 'n' &&
                         std::tolower(static_cast<unsigned char>(tail[3])) == 'g';
        return png ? std::string() : "the picture is written as PNG: name the file *.png";
      },
      "FILE.png");
  return validator;
}

// Throws UsageError unless -o or --figure names a file, and not both the same one.
void check_plot_outputs(const PlotCommandSettings& settings) {
  if (settings.output.empty() && settings.figure.empty()) {
    throw UsageError("-o/--output or --figure: name the PNG file to write");
  }
  // Without --figure this compares a .png name with the empty one, which same_output takes for
  // standard output, so the two never match.
  if (!settings.output.empty() && same_output(settings.output, settings.figure)) {
    throw UsageError("-o/--output and --figure name the same file: give two files");
  }
}

}  // namespace

PlotImage compute_plot(const MpiContext& job, const PlotCommandSettings& settings,
                       ProgressDisplay& display, PlotFigure* figure) {
  // Distances need no threshold, so this path leaves before the phases and refusals below, and
  // `figure` stays as the caller gave it.
  if (settings.distances) return compute_distance_plot(job, settings, display);
  // Two stages share the display: finding the threshold, then drawing.
  const PlotPhases phases = plot_phases(display, settings.plot, "drawing the picture");
  refuse_with_neighbours(settings.plot, !settings.cross.empty() || !settings.joint.empty(),
                         "for one series' plot", "--cross or --joint");
  if (!settings.cross.empty() || !settings.joint.empty()) {
    refuse_missing(settings.input, "with --cross or --joint",
                   "it leaves out the vectors of one series' plot");
  }
  // Together with the refusal above, this leaves at most one special case for the single-series
  // branch: left-out vectors or fixed neighbours, never both.
  if (asks_neighbours(settings.plot)) {
    refuse_missing(settings.input, "with --neighbours or --local-rate",
                   "the neighbours would be searched among the vectors it leaves out");
  }
  if (settings.cross.empty() && settings.joint.empty()) {
    const PreparedPlot plot =
        prepare_plot(job, settings.input, settings.plot, settings.threads, phases.threshold);
    // A caller that wants the image alone passes null.
    if (figure != nullptr) *figure = plot_figure_of(plot);
    // The plain drawing function takes no list of excluded vectors, so this case needs its own,
    // which also gets the flags.
    if (plot.missing.excluding) {
      return plot_image_excluding(plot.space, plot.missing.excluded, plot.rule, settings.size,
                                  settings.threads, phases.work);
    }
    // There is no single eps here: the neighbours are searched from the request and the embedded
    // space, and plot.rule is not used. The search can fail on the input, hence the wrapper.
    if (asks_neighbours(settings.plot)) {
      return library_call(plot.input, [&] {
        return neighbour_plot_image(
            request_neighbour_plot(plot.request, plot.space, settings.threads), settings.size,
            settings.threads, phases.work);
      });
    }
    return plot_image(plot.space, plot.rule, settings.size, settings.threads, phases.work);
  }
  const bool cross = !settings.cross.empty();
  PlotSettings request = settings.plot;
  // Cell (i, i) of a cross plot pairs vectors of two different series, not a vector with itself,
  // so the default window has no trivial matches to leave out. A window the user gave is kept.
  // `request` is a copy, so the settings stay as parsed.
  if (cross && !settings.theiler_given) request.theiler = 0;  // only shapes a rate's cells
  const PreparedPlot plot = prepare_paired_plot(
      job, settings.input, cross ? settings.cross : settings.joint,
      cross ? PlotKind::cross : PlotKind::joint, request, settings.threads, phases.threshold);
  if (figure != nullptr) *figure = plot_figure_of(plot);
  return library_call(plot.input, [&] {
    // A cross plot compares the vectors of one series with those of the other, so one rule covers
    // it. A joint plot needs recurrence in both series at once, each judged by its own rule and
    // its own eps.
    return cross ? cross_plot_image(plot.space, plot.second.space, plot.rule, settings.size,
                                    settings.threads, phases.work)
                 : joint_plot_image(plot.space, plot.rule, plot.second.space, plot.second.rule,
                                    settings.size, settings.threads, phases.work);
  });
}

Subcommand add_plot_command(CLI::App& app) {
  // The options write into this object and the callback holds a copy of the pointer, which keeps
  // it alive until the command runs.
  auto settings = std::make_shared<PlotCommandSettings>();
  CLI::App* sub = app.add_subcommand("plot", "draw the recurrence plot as a PNG picture");
  add_input_options(*sub, settings->input);
  add_missing_option(*sub, settings->input);
  add_plot_options(*sub, settings->plot);
  sub->add_option("-o,--output", settings->output, "the PNG file to write")
      ->type_name("FILE.png")
      ->check(png_name());
  sub->add_option("--figure", settings->figure,
                  "also (or instead) draw the picture with time axes, their labels and a title "
                  "into this PNG file (gnuplot)")
      ->type_name("FILE.png")
      ->check(png_name());
  // The lower bound of 1 keeps the block side ceil(N / size) defined. For N = 100000 and size 3000
  // the side is 34 cells, which gives 2942 pixels, just under the limit.
  sub->add_option("--size", settings->size,
                  "largest side of the picture in pixels; a longer series is drawn in blocks, "
                  "a shorter one scaled up by a whole factor")
      ->capture_default_str()
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 15));
  sub->add_option("--threads", settings->threads, "worker threads (0: all cores)")
      ->capture_default_str()
      ->check(CLI::Range(0, 4096));
  sub->add_flag("-q,--quiet", settings->quiet, "no progress line");
  CLI::Option* cross =
      sub->add_option("--cross", settings->cross,
                      "draw the cross plot of FILE (across) against B (up), as in rqa --cross")
          ->type_name("B");
  // The parser refuses both options together, which lets compute_plot treat any paired plot that
  // is not a cross plot as a joint one.
  sub->add_option("--joint", settings->joint,
                  "draw the joint plot of FILE and B, as in rqa --joint")
      ->type_name("B")
      ->excludes(cross);
  add_distances_option(*sub, *settings);
  sub->footer(
      "The picture has one pixel a cell, recurrent cells black: cell (i, j) at column i from the "
      "left and row j from the bottom, so the main diagonal runs from bottom-left to top-right "
      "(the orientation of rec_ar.png). A plot of more than --size vectors is drawn in square "
      "blocks of ceil(N / size) cells a side, each pixel grey by the share of recurrent cells in "
      "its block: white for none, black for the densest block, on a square-root scale so that "
      "sparse blocks stay visible. The Theiler window does not apply to the "
      "picture, but for --neighbours and --local-rate, whose neighbours are searched outside it "
      "(its cells are white). A cross plot of two lengths is drawn oblong: FILE's vectors across, "
      "B's up, "
      "in blocks set by the longer series. --distances draws the distances instead of a threshold "
      "(--cross too, not --joint or --figure): each pixel the mean distance of its block (the "
      "distance itself at one cell a pixel) in the norm, on a linear grey scale from black (0) to "
      "white (the largest block mean of the picture).\n"
      "--figure FILE.png draws the same picture through gnuplot with axes of the vectors' times "
      "i (across) and j (up) in samples, their labels and a title naming the input, m, tau, the "
      "norm and eps; a picture drawn in blocks is drawn as its blocks.\n"
      "Examples:\n"
      "  rpcover plot data.txt -e 0.1 -o plot.png\n"
      "  rpcover plot data.txt -m 3 -t 8 --rate 0.05 --figure plot-axes.png\n"
      "  rpcover plot a.txt --cross b.txt -m 2 --rate 0.05 -o cross.png\n"
      "  rpcover generate lorenz 100000 | rpcover plot -m 3 -t 8 --rate 0.05 -o lorenz.png\n"
      "  rpcover plot data.txt -m 3 -t 8 --distances -o distances.png\n");
  return {sub, [settings, sub](const MpiContext& job) {
            // Whether -w/--theiler was typed is known only after parsing, so it is counted here
            // and not when the options are added. get_option throws for an unknown name, so
            // add_plot_options must keep defining --theiler.
            settings->theiler_given = sub->get_option("--theiler")->count() > 0;
            // Comes before the computation, so a missing or doubled file name is reported without
            // waiting for the plot.
            check_plot_outputs(*settings);
            ProgressDisplay display("rpcover plot", settings->quiet);
            PlotFigure figure;
            // Fills `figure` as well, which draw_plot_figure needs below for the axes and the
            // title.
            const PlotImage image = compute_plot(job, *settings, display, &figure);
            OutputSet outputs;  // the picture and the figure put in place together
            if (!settings->output.empty()) stage_png(image, settings->output, outputs);
            // An exception while the figure is drawn skips the commit, so the bare picture is not
            // put in place alone.
            if (!settings->figure.empty()) {
              draw_plot_figure(image, figure, settings->figure, outputs);
            }
            outputs.commit();
          }};
}

}  // namespace rpcover::cli
