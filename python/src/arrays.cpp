/*
 * Converts between Python arrays and the library's own data. Input goes through to_columns, which
 * checks kind and shape and yields spans into a numpy array kept alive beside them; series_pair
 * adds a finiteness check on both of its series. Pictures go the other way, as a copy.
 */
#include "arrays.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "phase/phase_space.hpp"

namespace py = pybind11;

namespace rpcover::python {

Columns to_columns(py::handle x, const char* name) {
  const py::array array = py::module_::import("numpy").attr("asarray")(x);
  const char kind = array.dtype().kind();
  // Checked on the array as given, since the forcecast conversion below would turn booleans into
  // 0.0 and 1.0 without complaint.
  if (kind != 'f' && kind != 'i' && kind != 'u') {
    throw py::type_error(std::string(name) + " must be an array of real numbers, not of dtype " +
                         py::str(array.dtype()).cast<std::string>());
  }
  if (array.ndim() != 1 && array.ndim() != 2) {
    throw py::value_error(std::string(name) +
                          " must be 1-D (one series) or 2-D (one column per variable), not " +
                          std::to_string(array.ndim()) + "-D");
  }
  Columns result;
  result.data = py::array_t<double, py::array::f_style | py::array::forcecast>::ensure(array);
  if (!result.data) throw py::error_already_set();
  const auto rows = static_cast<std::size_t>(result.data.shape(0));
  const auto count =
      result.data.ndim() == 1 ? std::size_t{1} : static_cast<std::size_t>(result.data.shape(1));
  if (count == 0) throw py::value_error(std::string(name) + " has no columns");
  const double* base = result.data.data();
  // Column-major order puts column c at offset c * rows: in a 500 x 3 input, column 2 starts at
  // element 1000. The spans stay valid when the Columns is moved, because the numpy buffer itself
  // does not move.
  for (std::size_t c = 0; c < count; ++c) result.columns.emplace_back(base + c * rows, rows);
  return result;
}

namespace {

// Returns the columns of `x`, refusing a sample that is not finite with a message naming `name`.
Columns finite_columns(py::handle x, const char* name) {
  Columns columns = to_columns(x, name);
  try {
    check_finite_columns(columns.columns);
  } catch (const std::invalid_argument& e) {
    throw std::invalid_argument(std::string(name) + ": " + e.what());
  }
  return columns;
}

}  // namespace

SeriesPair series_pair(py::handle x, py::handle y) {
  Columns first = finite_columns(x, "x");
  return {std::move(first), finite_columns(y, "y")};
}

pybind11::array_t<std::uint8_t> image_array(const PlotImage& image) {
  pybind11::array_t<std::uint8_t> array(
      {static_cast<pybind11::ssize_t>(image.height), static_cast<pybind11::ssize_t>(image.pixels)});
  std::copy(image.grey.begin(), image.grey.end(), array.mutable_data());
  return array;
}

}  // namespace rpcover::python
