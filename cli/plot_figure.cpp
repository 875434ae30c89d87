#include "cli/plot_figure.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "cli/gnuplot_figure.hpp"
#include "phase/neighbour_request.hpp"

namespace rpcover::cli {

PlotFigure plot_figure_of(const PreparedPlot& plot) {
  const std::string& a = plot.input.source;
  const std::string& b = plot.second.input.source;
  PlotFigure figure;
  figure.x_vectors = plot.space.size;
  figure.y_vectors = plot.kind == PlotKind::cross ? plot.second.space.size : plot.space.size;
  std::string eps = fmt::format("ε = {:.4g}", plot.resolved.eps);
  if (neighbour_mode(plot.request.threshold.mode)) {
    // A plot of fixed neighbours has no one eps: each column holds its K nearest vectors.
    eps = fmt::format("K = {} nearest neighbours",
                      neighbours_of(plot.request.threshold, plot.space.size));
  } else if (std::isfinite(plot.resolved.rate)) {
    eps += fmt::format(" (RR {:.4g})", plot.resolved.rate);
  }
  if (plot.kind == PlotKind::joint) eps += fmt::format(", ε_b = {:.4g}", plot.second.resolved.eps);
  const std::string settings =
      fmt::format("m = {}, τ = {}, {}, {}", plot.request.embedding.dimension,
                  plot.request.embedding.delay, norm_name(plot.request.norm), eps);
  switch (plot.kind) {
    case PlotKind::recurrence:
      figure.title = fmt::format("Recurrence plot of {}: {}", a, settings);
      figure.x_label = "time i (vector index, samples)";
      figure.y_label = "time j (vector index, samples)";
      break;
    case PlotKind::cross:
      figure.title = fmt::format("Cross recurrence plot of {} and {}: {}", a, b, settings);
      figure.x_label = fmt::format("time i of {} (vector index, samples)", a);
      figure.y_label = fmt::format("time j of {} (vector index, samples)", b);
      break;
    case PlotKind::joint:
      figure.title = fmt::format("Joint recurrence plot of {} and {}: {}", a, b, settings);
      figure.x_label = "time i (vector index, samples)";
      figure.y_label = "time j (vector index, samples)";
      break;
  }
  return figure;
}

namespace {

// The margins around the plot area, in pixels: room for the tick labels, the axis labels and
// the title.
constexpr int kLeft = 130, kRight = 40, kBottom = 90, kTop = 70;
// The least size of a figure, so that the labels and the title fit beside a small area.
constexpr int kLeastWidth = 960, kLeastHeight = 560;
// The least side of the plot area, in pixels.
constexpr std::size_t kLeastSide = 200;

// The vectors one pixel of the picture spans along each axis.
double pixel_step(const PlotImage& image) {
  return static_cast<double>(image.block) / static_cast<double>(image.cell);
}

}  // namespace

PlotFigureSize plot_figure_size(const PlotImage& image, const PlotFigure& figure) {
  const double step = pixel_step(image);
  const std::size_t longest = std::max<std::size_t>({image.pixels, image.height, 1});
  PlotFigureSize size;
  size.zoom = std::max<std::size_t>(1, kPlotFigureArea / longest);
  // A side shorter than the least is stretched by a whole factor of its own.
  const auto zoom_of = [&](std::size_t pixels) {
    const std::size_t least =
        (kLeastSide + std::max<std::size_t>(pixels, 1) - 1) / std::max<std::size_t>(pixels, 1);
    return std::max(size.zoom, least);
  };
  size.zoom_x = zoom_of(image.pixels);
  size.zoom_y = zoom_of(image.height);
  const auto side = [&](std::size_t zoom, std::size_t vectors) {
    return static_cast<int>(std::lround(static_cast<double>(zoom * vectors) / step));
  };
  size.area_width = std::max(1, side(size.zoom_x, figure.x_vectors));
  size.area_height = std::max(1, side(size.zoom_y, figure.y_vectors));
  size.width = std::max(kLeastWidth, size.area_width + kLeft + kRight);
  size.height = std::max(kLeastHeight, size.area_height + kBottom + kTop);
  // The area in the middle of the room the margins leave.
  size.left = kLeft + (size.width - size.area_width - kLeft - kRight) / 2;
  size.bottom = kBottom + (size.height - size.area_height - kBottom - kTop) / 2;
  return size;
}

std::string plot_figure_script(const PlotImage& image, const PlotFigure& figure,
                               const std::string& data, const std::string& out) {
  const double step = pixel_step(image);
  const PlotFigureSize size = plot_figure_size(image, figure);
  std::string x_label = figure.x_label;
  if (image.block > 1) {
    x_label += fmt::format("; a pixel is a block of {0} × {0} cells", image.block);
  }
  std::string s = fmt::format(
      "set terminal pngcairo size {},{} noenhanced font 'DejaVu Sans,13'\n"
      "set output {}\n",
      size.width, size.height, gnuplot_string(out));
  s += fmt::format("set title {}\nset xlabel {}\nset ylabel {}\n", gnuplot_string(figure.title),
                   gnuplot_string(x_label), gnuplot_string(figure.y_label));
  // The plot area is placed to the pixel, so each pixel of the picture covers zoom_x x zoom_y
  // pixels of the figure and none is lost or doubled.
  const auto w = static_cast<double>(size.width), h = static_cast<double>(size.height);
  s += fmt::format(
      "set lmargin at screen {}\nset rmargin at screen {}\nset bmargin at screen {}\n"
      "set tmargin at screen {}\n",
      size.left / w, (size.left + size.area_width) / w, size.bottom / h,
      (size.bottom + size.area_height) / h);
  s += "set tics out nomirror\nset border 15\nunset key\nunset colorbox\n"
       "set palette defined (0 'black', 255 'white')\nset cbrange [0:255]\n";
  s += fmt::format("set xrange [0:{}]\nset yrange [0:{}]\n", figure.x_vectors, figure.y_vectors);
  // The file holds the rows from the top; flipy puts its first row at the top of the axes.
  s += fmt::format(
      "plot {} binary array=({},{}) format='%uchar' flipy dx={} dy={} origin=({},{}) "
      "with image\n",
      gnuplot_string(data), image.pixels, image.height, step, step, step / 2, step / 2);
  return s;
}

PlotImage unscaled(const PlotImage& image) {
  if (image.cell <= 1) return image;
  PlotImage out = image;
  out.pixels = image.pixels / image.cell;
  out.height = image.height / image.cell;
  out.cell = 1;
  out.grey.assign(out.pixels * out.height, 0);
  for (std::size_t r = 0; r < out.height; ++r) {
    for (std::size_t c = 0; c < out.pixels; ++c) {
      out.grey[r * out.pixels + c] = image.grey[r * image.cell * image.pixels + c * image.cell];
    }
  }
  return out;
}

void draw_plot_figure(const PlotImage& picture, const PlotFigure& figure, const std::string& path,
                      OutputSet& outputs) {
  const PlotImage image = unscaled(picture);
  draw_with_gnuplot(
      {std::string(image.grey.begin(), image.grey.end())},
      [&](const std::vector<std::string>& data, const std::string& out) {
        return plot_figure_script(image, figure, data.front(), out);
      },
      path, &outputs);
}

}  // namespace rpcover::cli
