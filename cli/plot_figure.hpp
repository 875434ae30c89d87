#pragma once

// `rpcover plot --figure`: the picture of a recurrence plot drawn by gnuplot with time axes, their
// labels and a title.

#include <cstddef>
#include <string>

#include "cli/plot_pipeline.hpp"
#include "phase/plot_image.hpp"

namespace rpcover::cli {

class OutputSet;

// The words and extent of a plot's figure.
struct PlotFigure {
  std::string title;
  std::string x_label;
  std::string y_label;
  std::size_t x_vectors = 0;  // vectors along the x axis (the plot's columns i)
  std::size_t y_vectors = 0;  // vectors along the y axis (its rows j)
};

// The longest side of a figure's plot area, in pixels, that a small picture is zoomed up to.
inline constexpr std::size_t kPlotFigureArea = 760;

// The figure's size in pixels: the whole picture and the plot area inside its margins.
struct PlotFigureSize {
  int width = 0, height = 0;
  int area_width = 0, area_height = 0;
  int left = 0, bottom = 0;  // the area's lower left corner, from the figure's lower left
  std::size_t zoom = 1;      // figure pixels per picture pixel along each side
  std::size_t zoom_x = 1;    // the zoom across, larger for a side stretched to the least
  std::size_t zoom_y = 1;    // the zoom up
};

// Returns the size of the figure of `image` (unscaled, see below): each pixel of the picture is
// zoom x zoom pixels of the plot area, zoom = max(1, floor(760 / the picture's longer side)),
// so a picture is never shrunk (no pixel lost) and a small one is enlarged by a whole factor;
// an oblong picture whose shorter side would be under 200 pixels is stretched along that side by
// a whole factor of its own (its time units then differ in length);
// the area is the axes' extent (x_vectors by y_vectors vectors) at that scale, the margins
// around it at least 130 pixels left, 40 right, 90 below and 70 above, the figure at least
// 960 x 560 pixels (the area in the middle of the room the margins leave).
PlotFigureSize plot_figure_size(const PlotImage& image, const PlotFigure& figure);

// Returns the figure's words for a prepared plot: the title names the kind of plot, the input
// (and the second series), m, tau, the norm, eps (and the rate achieved) or, for a plot of fixed
// neighbours, their number K; the axes are the
// times i and j of the vectors, in samples, from the first file across and (for a cross plot)
// the second up.
PlotFigure plot_figure_of(const PreparedPlot& plot);

// Returns the gnuplot commands that draw `image` (its grey levels in the binary file `data`,
// image row by image row from the top) into the PNG file `out`, of plot_figure_size: one unit of
// time the same length on both axes, each cell (i, j) over [i, i + 1] x [j, j + 1] and the axes
// over 0 .. x_vectors and 0 .. y_vectors. A picture drawn in blocks keeps its blocks (gnuplot
// gets the picture's pixels, never the N x N cells), and the x label says how many cells a
// pixel shades.
std::string plot_figure_script(const PlotImage& image, const PlotFigure& figure,
                               const std::string& data, const std::string& out);

// Returns the picture with one pixel a block of cells: a picture scaled up (cell > 1 pixels a
// cell) keeps one pixel of each cell's square, since gnuplot scales the picture to the axes.
PlotImage unscaled(const PlotImage& image);

// Draws the figure of the picture (unscaled) into the PNG file `path`, staged in `outputs` as
// draw_with_gnuplot stages it. Throws DataError naming the file when gnuplot is missing or
// fails.
void draw_plot_figure(const PlotImage& image, const PlotFigure& figure, const std::string& path,
                      OutputSet& outputs);

}  // namespace rpcover::cli
