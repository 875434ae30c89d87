/*
 * Measures a recurrence matrix that another tool made. compute_given_plot checks the output names,
 * reads the matrix from a file or from standard input within a memory budget, and runs the line
 * measures on it; the complaints of the reader and of the measures come out as DataError. The run
 * it returns keeps the format and the measures but not the matrix, and the document, its
 * parameters and the extra line files are all built from that run.
 */
#include "cli/given_plot_command.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>

#include <CLI/CLI.hpp>

#include "cli/errors.hpp"
#include "cli/input_files.hpp"
#include "cli/input_reader.hpp"
#include "cli/plot_options.hpp"
#include "cli/plot_pipeline.hpp"
#include "cli/progress_display.hpp"
#include "cli/result_records.hpp"
#include "cli/rqa_command.hpp"
#include "cli/significance_records.hpp"
#include "rqa/given_plot.hpp"

namespace rpcover::cli {

namespace {

// Returns the most bytes of standard input held in memory: a quarter of the memory this
// process may use (the machine's, or the lower limit of its control group or of its address
// space), so that the matrix made of them fits beside them; 1 GiB when none is known.
std::uint64_t standard_input_budget() {
  // Zero stands for "no bound known yet".
  std::uint64_t memory = 0;
  // Keeps the smallest bound seen. A bound of zero is ignored, since it would otherwise pass for
  // "unknown" and undo the ones before it.
  const auto lower = [&memory](std::uint64_t bound) {
    if (bound != 0 && (memory == 0 || bound < memory)) memory = bound;
  };
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page = ::sysconf(_SC_PAGESIZE);
  if (pages > 0 && page > 0) {
    lower(static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page));
  }
  std::ifstream group_limit("/sys/fs/cgroup/memory.max");  // "max" when there is none
  std::uint64_t group = 0;
  // Reading a number fails both on the word "max" and on a file that does not exist, and in either
  // case the group sets no bound.
  if (group_limit >> group) lower(group);
  rlimit space{};
  if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
    lower(static_cast<std::uint64_t>(space.rlim_cur));
  }
  // With 16 GiB in the machine and a group limit of 2 GiB, memory is 2 GiB and the budget 512 MiB.
  return memory == 0 ? std::uint64_t{1} << 30 : memory / 4;
}

// Returns the matrix of the file (or of standard input, its header read first so that a huge
// shape or an endless stream is refused before it fills memory), turning the reader's
// complaint into a DataError naming it.
PlotFile read_given(const std::string& file) {
  if (file == "-") {
    try {
      return read_plot_stream(std::cin, standard_input_budget(), "standard input");
    } catch (const std::invalid_argument& e) {
      throw DataError(std::string("stdin: ") + e.what());
    }
  }
  // Remembered, so that no output replaces the matrix it was measured from.
  const int fd = ::open(file.c_str(), O_RDONLY);
  // A file that does not open is passed over here, because read_plot_file below opens it again by
  // name and its complaint is the one the user sees. The descriptor serves only to record the file
  // and is closed at once.
  if (fd >= 0) {
    remember_input_file(fd);
    ::close(fd);
  }
  try {
    return read_plot_file(file);
  } catch (const std::invalid_argument& e) {
    throw DataError(e.what());
  }
}

}  // namespace

GivenPlotRun compute_given_plot(const GivenPlotSettings& settings, const ProgressCallback& work) {
  // Comes before the read, so that clashing output names are refused without first loading a large
  // matrix.
  check_line_files(settings.histograms, settings.diagonal_rates, settings.output.output);
  const PlotFile read = read_given(settings.file);
  RqaOptions options;
  options.theiler = settings.theiler;
  options.lmin = settings.lines.lmin;
  options.vmin = settings.lines.vmin;
  options.threads = settings.output.threads;
  options.progress = work;
  try {
    // Only the format and the measures leave this function; the matrix is released on return. The
    // measures' complaints do not know where the matrix came from, so the handler puts the
    // source's name in front.
    return {read.format, rqa_of_plot(read.plot, options)};
  } catch (const std::invalid_argument& e) {
    throw DataError(source_name(settings.file) + ": " + e.what());
  }
}

Record given_plot_parameters(const GivenPlotRun& run, const GivenPlotSettings& settings) {
  // Also handed to line_file_outputs, so the histogram and diagonal-rate files are given the same
  // parameters as the main result.
  return {{"input", source_name(settings.file)},
          {"plot", std::string("given")},
          {"format", std::string(format_name(run.format))},
          {"theiler", std::uint64_t{settings.theiler}},
          {"lmin", std::uint64_t{settings.lines.lmin}},
          {"vmin", std::uint64_t{settings.lines.vmin}}};
}

Document given_plot_document(const GivenPlotRun& run, const GivenPlotSettings& settings) {
  Document document;
  // The empty key marks the main table, which here has a single row: n first, then the measures.
  document.tables.push_back(
      {"", {joined({{"n", std::uint64_t{run.measures.n}}}, measures_record(run.measures))}});
  document.parameters = given_plot_parameters(run, settings);
  return document;
}

Subcommand add_given_plot_command(CLI::App& app) {
  // Shared with the callback, which runs after this function has returned; the options write into
  // the same object while the command line is parsed.
  auto settings = std::make_shared<GivenPlotSettings>();
  CLI::App* sub = app.add_subcommand(
      "rqa-plot", "the recurrence measures of a plot made elsewhere (.npy or PBM matrix)");
  sub->add_option("file", settings->file,
                  "the matrix: an .npy file (2-D, bool or 0/1 integers) or a PBM bitmap (P1 or "
                  "P4); - reads standard input")
      ->required()
      ->type_name("FILE");
  // W = 0 leaves no cell out, because |i - j| is never below 0; W = 2 leaves out the main diagonal
  // and the one on either side of it.
  sub->add_option("-w,--theiler", settings->theiler,
                  "Theiler window: cells with |i - j| < W are left out (1: the main diagonal)")
      ->capture_default_str()
      ->check(CLI::Range(std::size_t{0}, std::size_t{1} << 40));
  add_line_options(*sub, settings->lines);
  add_line_file_options(*sub, settings->histograms, settings->diagonal_rates);
  add_output_options(*sub, settings->output);
  sub->footer(
      "The file is read by its first bytes. An .npy file (format 1.0, 2.0 or 3.0, as numpy.save "
      "writes it) holds a 2-D array of bool or of integers that are all 0 or 1, in C or Fortran "
      "order, either byte order: cell (i, j) is element [i, j]. A PBM bitmap (P1 plain or P4 "
      "raw) is read as an image reader reads it: row i is the i-th line of pixels from the top, "
      "column j the j-th pixel from the left, black (1) recurrent; a picture whose main diagonal "
      "rises from the bottom left, as rpcover plot draws, is the plot upside down, so flip it "
      "first. The matrix is an auto plot and must be square. Its lines are counted on the whole "
      "matrix, both triangles, so an asymmetric plot is measured where its lines are; the "
      "measures are those of rqa, without eps (see rpcover rqa --help). Standard input is held in "
      "memory, up to a quarter of what the process may use: a header whose shape would not fit "
      "is refused before its data is read.\n"
      "Examples:\n"
      "  rpcover rqa-plot plot.npy\n"
      "  rpcover rqa-plot other-tool.pbm -w 0 --lmin 3 -f json -o result.json\n");
  return {
      sub, [settings](const MpiContext&) {
        ProgressDisplay display("rpcover rqa-plot", settings->output.quiet);
        // The measures are the one phase of this command, so they span the whole progress range
        // from 0 to 1.
        const GivenPlotRun run = compute_given_plot(*settings, display.phase("the measures", 0, 1));
        // The result and the line files go out in one call, after the computation has succeeded,
        // so a matrix that is refused leaves no output begun. The two empty arguments are the
        // parts of the call this command does not use.
        write_tested_outputs(given_plot_document(run, *settings),
                             line_file_outputs(run.measures, given_plot_parameters(run, *settings),
                                               settings->histograms, settings->diagonal_rates),
                             /*result=*/std::nullopt, /*settings=*/{}, settings->output);
      }};
}

}  // namespace rpcover::cli
