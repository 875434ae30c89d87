#include "cli/plot_figure.hpp"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "cli/gnuplot_figure.hpp"

namespace rpcover::cli {

PlotFigure plot_figure_of(const PreparedPlot& plot) {
  const std::string& a = plot.input.source;
  const std::string& b = plot.second.input.source;
  PlotFigure figure;
  figure.x_vectors = plot.space.size;
  figure.y_vectors = plot.kind == PlotKind::cross ? plot.second.space.size : plot.space.size;
  std::string eps = fmt::format("ε = {:.4g}", plot.resolved.eps);
  if (std::isfinite(plot.resolved.rate)) eps += fmt::format(" (RR {:.4g})", plot.resolved.rate);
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

std::string plot_figure_script(const PlotImage& image, const PlotFigure& figure,
                               const std::string& data, const std::string& out) {
  // One pixel of the picture spans block / cell vectors along each axis.
  const double step = static_cast<double>(image.block) / static_cast<double>(image.cell);
  std::string x_label = figure.x_label;
  if (image.block > 1) {
    x_label +=
        fmt::format("; a pixel shades {0} × {0} cells by their share of recurrences", image.block);
  }
  std::string s = fmt::format(
      "set terminal pngcairo size {},{} noenhanced font 'DejaVu Sans,13'\n"
      "set output {}\n",
      kPlotFigureWidth, kPlotFigureHeight, gnuplot_string(out));
  s += fmt::format("set title {}\nset xlabel {}\nset ylabel {}\n", gnuplot_string(figure.title),
                   gnuplot_string(x_label), gnuplot_string(figure.y_label));
  s += "set size ratio -1\nset tics out nomirror\nset border 15\nunset key\nunset colorbox\n"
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

void draw_plot_figure(const PlotImage& picture, const PlotFigure& figure, const std::string& path) {
  const PlotImage image = unscaled(picture);
  draw_with_gnuplot(
      {std::string(image.grey.begin(), image.grey.end())},
      [&](const std::vector<std::string>& data, const std::string& out) {
        return plot_figure_script(image, figure, data.front(), out);
      },
      path);
}

}  // namespace rpcover::cli
