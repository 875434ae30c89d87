#pragma once

// The picture of a recurrence plot written as a PNG file.

#include <string>

#include "phase/plot_image.hpp"

namespace rpcover::cli {

// Writes the picture as an 8-bit grey PNG to `path`, whole or not at all. Throws DataError
// naming the file when it cannot be written.
void write_png(const PlotImage& image, const std::string& path);

}  // namespace rpcover::cli
