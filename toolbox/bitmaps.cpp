// Plain (ASCII) PBM and PGM output and the dot graph of a Series.

#include "toolbox/toolbox.hpp"

#include <cmath>
#include <fstream>
#include <limits>
#include <locale>

namespace {

using Bitmap = std::vector<std::vector<bool>>;

// Creates or empties the text file `name`, its numbers written in the classic
// locale (no group separators, whatever the global locale).
std::ofstream open_text(const char* name) {
  std::ofstream out;
  out.imbue(std::locale::classic());
  out.open(name, std::ios::out | std::ios::trunc);
  return out;
}

// Writes the pixel lines of `image`, each value followed by one space; rows
// shorter than the width of row 0 are padded with zeros.
template <class Image, class Encode>
void write_rows(std::ostream& out, const Image& image, std::size_t width, Encode encode) {
  for (const auto& row : image) {
    for (std::size_t x = 0; x < width; ++x) {
      out << (x < row.size() ? encode(row[x]) : 0u) << ' ';
    }
    out << '\n';
  }
}

std::size_t image_width(const auto& image) { return image.empty() ? 0 : image.front().size(); }

struct Range {
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();
};

// The extremes of the samples, NaN ignored.
Range sample_range(const Series& series) {
  Range r;
  for (double v : series) {
    r.min = std::fmin(r.min, v);
    r.max = std::fmax(r.max, v);
  }
  return r;
}

// Sets one point per sample; points that fall outside the image (NaN samples,
// infinite ones) are not drawn.
void plot_points(const Series& series, unsigned int width, unsigned int height, Bitmap& bitmap) {
  const Range r = sample_range(series);
  const double range = r.max - r.min;
  const double xscale = width / (static_cast<double>(series.size()) * 1.01);
  // A constant Series has no vertical extent: every point goes to the bottom.
  const double yscale = range > 0 ? height / (1.01 * range) : 0.0;
  for (std::size_t j = 0; j < series.size(); ++j) {
    const double xd = std::trunc(static_cast<double>(j) * xscale);
    const double yd = std::trunc((series[j] - r.min) * yscale);
    if (xd >= 0 && xd < width && yd >= 0 && yd < height) {
      const auto y = static_cast<std::size_t>(yd);
      bitmap[height - y - 1][static_cast<std::size_t>(xd)] = true;
    }
  }
}

}  // namespace

void C::pbmout(const char* name, const std::vector<std::vector<bool>>* bitmap) {
  std::ofstream out = open_text(name);
  const std::size_t width = image_width(*bitmap);
  out << "P1\n" << width << ' ' << bitmap->size() << '\n';
  write_rows(out, *bitmap, width, [](bool v) { return v ? 1u : 0u; });
}

void C::pgmout(const char* name, const std::vector<std::vector<unsigned int>>* greymap) {
  std::ofstream out = open_text(name);
  const std::size_t width = image_width(*greymap);
  out << "P2\n" << width << ' ' << greymap->size() << "\n255\n";
  write_rows(out, *greymap, width, [](unsigned int v) { return v & 0xFFu; });
}

void C::simplegraph(const Series* series, unsigned int width, unsigned int height,
                    std::string name) {
  Bitmap bitmap(height, std::vector<bool>(width, false));
  if (!series->empty()) {
    plot_points(*series, width, height, bitmap);
  }
  pbmout((name + ".pbm").c_str(), &bitmap);
}
