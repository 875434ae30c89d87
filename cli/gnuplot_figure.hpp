#pragma once

// Line figures drawn by gnuplot.

#include <string>
#include <vector>

#include "cli/record.hpp"

namespace rpcover::cli {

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
};

// One figure of a picture of several, side by side, with its own rows.
struct Panel {
  std::vector<Record> rows;
  Figure figure;
};

// Draws the fields `figure.y` of the rows against `figure.x` into the PNG file `path` (whole
// or not at all) with gnuplot, which runs in the C.UTF-8 locale whatever the caller's and is
// found on PATH (or in /bin:/usr/bin without one). A NaN value leaves a gap. Throws
// UsageError for a field that no row has, DataError naming the file when gnuplot is missing
// or fails (with gnuplot's first line of complaint).
void draw_figure(const std::vector<Record>& rows, const Figure& figure, const std::string& path);

// Draws the panels side by side into one PNG file `path`, as draw_figure draws one: the
// picture is as wide as the panels' widths together and as high as the highest. Throws as
// draw_figure does, DataError also for no panel or a panel without rows.
void draw_panels(const std::vector<Panel>& panels, const std::string& path);

}  // namespace rpcover::cli
