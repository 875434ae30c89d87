#pragma once

// The picture of a recurrence plot written as a PNG file.

#include <string>

#include "phase/plot_image.hpp"

namespace rpcover::cli {

class OutputSet;

// Writes the picture as an 8-bit grey PNG for `path`, staged in `outputs` (put in place with
// the run's other outputs at commit). Throws DataError naming the file when it cannot be
// written.
void stage_png(const PlotImage& image, const std::string& path, OutputSet& outputs);

}  // namespace rpcover::cli
