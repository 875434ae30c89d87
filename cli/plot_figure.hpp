#pragma once

// `rpcover plot --figure`: the picture of a recurrence plot drawn by gnuplot with time axes, their
// labels and a title.

#include <cstddef>
#include <string>

#include "cli/plot_pipeline.hpp"
#include "phase/plot_image.hpp"

namespace rpcover::cli {

// The words and extent of a plot's figure.
struct PlotFigure {
  std::string title;
  std::string x_label;
  std::string y_label;
  std::size_t x_vectors = 0;  // vectors along the x axis (the plot's columns i)
  std::size_t y_vectors = 0;  // vectors along the y axis (its rows j)
};

// The size of every plot figure in pixels.
inline constexpr int kPlotFigureWidth = 1000;
inline constexpr int kPlotFigureHeight = 900;

// Returns the figure's words for a prepared plot: the title names the kind of plot, the input
// (and the second series), m, tau, the norm, eps (and the rate achieved); the axes are the
// times i and j of the vectors, in samples, from the first file across and (for a cross plot)
// the second up.
PlotFigure plot_figure_of(const PreparedPlot& plot);

// Returns the gnuplot commands that draw `image` (its grey levels in the binary file `data`,
// image row by image row from the top) into the PNG file `out`: kPlotFigureWidth x
// kPlotFigureHeight pixels, one unit of time the same length on both axes, each cell (i, j) over
// [i, i + 1] x [j, j + 1] and the axes over 0 .. x_vectors and 0 .. y_vectors. A picture drawn in
// blocks keeps its blocks (gnuplot gets the picture's pixels, never the N x N cells), and the x
// label says how many cells a pixel shades.
std::string plot_figure_script(const PlotImage& image, const PlotFigure& figure,
                               const std::string& data, const std::string& out);

// Returns the picture with one pixel a block of cells: a picture scaled up (cell > 1 pixels a
// cell) keeps one pixel of each cell's square, since gnuplot scales the picture to the axes.
PlotImage unscaled(const PlotImage& image);

// Draws the figure of the picture (unscaled) into the PNG file `path`, whole or not at all, as
// draw_with_gnuplot draws.
// Throws DataError naming the file when gnuplot is missing or fails.
void draw_plot_figure(const PlotImage& image, const PlotFigure& figure, const std::string& path);

}  // namespace rpcover::cli
