#include "arrays.hpp"

#include <algorithm>
#include <string>

namespace py = pybind11;

namespace rpcover::python {

Columns to_columns(py::handle x, const char* name) {
  const py::array array = py::module_::import("numpy").attr("asarray")(x);
  const char kind = array.dtype().kind();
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
  for (std::size_t c = 0; c < count; ++c) result.columns.emplace_back(base + c * rows, rows);
  return result;
}

pybind11::array_t<std::uint8_t> image_array(const PlotImage& image) {
  pybind11::array_t<std::uint8_t> array(
      {static_cast<pybind11::ssize_t>(image.height), static_cast<pybind11::ssize_t>(image.pixels)});
  std::copy(image.grey.begin(), image.grey.end(), array.mutable_data());
  return array;
}

}  // namespace rpcover::python
