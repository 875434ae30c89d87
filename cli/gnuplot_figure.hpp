#pragma once

// Line figures drawn by gnuplot.

#include <functional>
#include <string>
#include <vector>

#include "cli/record.hpp"

namespace rpcover::cli {

class OutputSet;

// A vertical dashed line across a figure at x, with its label at the top.
struct Mark {
  double x = 0;
  std::string label;
};

struct Figure {
  std::string title;
  std::string x;               // the field on the x axis
  std::vector<std::string> y;  // the fields drawn, one curve each
  bool log_x = false;
  int width = 1200;
  int height = 800;
  std::vector<Mark> marks;
  // Error bars: the curve `y` gets +- the field `field`, divided by the field `divisor` when
  // one is named (the standard error of a count, drawn on count / n).
  struct ErrorBar {
    std::string y;
    std::string field;
    std::string divisor;
  };
  std::vector<ErrorBar> bars;
};

// One figure of a picture of several, side by side, with its own rows.
struct Panel {
  std::vector<Record> rows;
  Figure figure;
};

// Returns `text` as a gnuplot single-quoted string (a quote doubled).
std::string gnuplot_string(const std::string& text);

// Returns the gnuplot commands drawing the rows' data file `data` into `out`, as draw_figure
// draws them: a curve a field of figure.y (with error bars where figure.bars names one), and on
// a logarithmic x axis tick labels at 1, 2 and 5 times each power of ten within the rows' x
// values (only the powers of ten past three decades), so that a short range still gets several
// labels. Throws UsageError for a field the first row lacks, DataError for no rows.
std::string figure_script(const Figure& figure, const std::vector<Record>& rows,
                          const std::string& data, const std::string& out);
// A histogram of values with one value marked (NaN: none).
struct HistogramPanel {
  std::string title;
  std::vector<double> values;
  double marked = 0;
};

// Returns the gnuplot commands that draw the data files `data` into the PNG file `out`.
using GnuplotScript =
    std::function<std::string(const std::vector<std::string>& data, const std::string& out)>;

// Writes each of `data_texts` to a scratch file and runs gnuplot on script(their paths,
// temporary) to make the PNG file `path` whole or not at all (staged in `outputs`, to be put
// in place with a run's other outputs, when one is given), gnuplot in the C.UTF-8 locale, found on
// PATH (or in /bin:/usr/bin without one). Throws DataError naming the file when gnuplot is missing
// or fails (with gnuplot's first line of complaint).
void draw_with_gnuplot(const std::vector<std::string>& data_texts, const GnuplotScript& script,
                       const std::string& path, OutputSet* outputs = nullptr);

// Draws one histogram per panel (25 bins over the finite values and the marked one; the marked
// value a red line), up to four a row, into the PNG file `path`. Panels without a finite value
// are left out; throws DataError naming the file when none is left, and as draw_with_gnuplot.
void draw_histograms(const std::vector<HistogramPanel>& panels, const std::string& path,
                     OutputSet* outputs = nullptr);

// Draws the fields `figure.y` of the rows against `figure.x` into the PNG file `path` (whole
// or not at all) with gnuplot, which runs in the C.UTF-8 locale whatever the caller's and is
// found on PATH (or in /bin:/usr/bin without one). A NaN value leaves a gap. Throws
// UsageError for a field that no row has, DataError naming the file when gnuplot is missing
// or fails (with gnuplot's first line of complaint).
void draw_figure(const std::vector<Record>& rows, const Figure& figure, const std::string& path,
                 OutputSet* outputs = nullptr);

// Draws the panels side by side into one PNG file `path`, as draw_figure draws one: the
// picture is as wide as the panels' widths together and as high as the highest. Throws as
// draw_figure does, DataError also for no panel or a panel without rows.
void draw_panels(const std::vector<Panel>& panels, const std::string& path,
                 OutputSet* outputs = nullptr);

}  // namespace rpcover::cli
