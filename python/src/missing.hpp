#pragma once

// The measures of a series with missing samples (NaN) for the module rpcover._core.

#include <pybind11/pybind11.h>

namespace rpcover::python {

// Adds rqa_excluding, windowed_rqa_excluding and windowed_rate_rqa_excluding to the module:
// the measures with every vector that reads a NaN sample left out (see rqa_excluding), each
// result with "excluded_vectors" (a number, or a column of the windows) and "missing_samples";
// and plot_image_excluding, the picture of that plot (see plot_image_excluding).
void add_missing_functions(pybind11::module_& m);

}  // namespace rpcover::python
