#pragma once

// Numpy input: a series (1-D) or several (2-D, one column per variable) as columns of doubles.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <span>
#include <vector>

#include "phase/plot_image.hpp"

namespace rpcover::python {

// The columns of an input array, each a contiguous run of doubles owned by `data`.
struct Columns {
  pybind11::array_t<double, pybind11::array::f_style | pybind11::array::forcecast> data;
  std::vector<std::span<const double>> columns;

  std::size_t length() const { return columns.empty() ? 0 : columns.front().size(); }
};

// Returns the columns of `x` (any array-like of real numbers, 1-D or 2-D, any layout). An
// input of float64 whose columns are already contiguous is used in place; any other is
// converted once, by numpy, into one column-major float64 array. Throws pybind11::type_error
// for a dtype that is not real numbers (complex, bool, object, text) and pybind11::value_error
// for any other number of dimensions or no columns; both messages name `name`.
Columns to_columns(pybind11::handle x, const char* name);

// The two series of a cross or joint plot.
struct SeriesPair {
  Columns x, y;
};

// Returns the columns of `x` and `y` as to_columns returns them, once every sample of both is
// finite. Throws std::invalid_argument "x: column C, index I is not finite" (or "y: ...") for
// the first that is not, x checked first: a plot of two series has no missing samples to
// leave out, and the message says which series holds the sample, as the command names the
// file.
SeriesPair series_pair(pybind11::handle x, pybind11::handle y);

// Returns the picture as a height x pixels uint8 array, row 0 at the top.
pybind11::array_t<std::uint8_t> image_array(const PlotImage& image);

}  // namespace rpcover::python
