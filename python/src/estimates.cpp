/*
 * Runs the estimates of embedding delay and dimension for Python and packs their results into
 * dicts. Both calls convert the input, insist on a single series, compute inside
 * call_interruptible with its progress callback, and build the result objects only after that has
 * returned. Curves become numpy arrays, and suggested values an int or None.
 */
#include "estimates.hpp"

#include <pybind11/numpy.h>

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "arrays.hpp"
#include "embedding/embedding.hpp"
#include "interruptible.hpp"

namespace py = pybind11;

namespace rpcover::python {
namespace {

// Returns the one series of x; value_error unless x holds exactly one column.
std::span<const double> one_series(const Columns& x) {
  // A 2-D array with one column passes as well as a 1-D one. The returned span points into the
  // buffer of x, so the Columns must outlive it.
  if (x.columns.size() != 1) {
    throw py::value_error("x: the estimates take one series (a 1-D array), not " +
                          std::to_string(x.columns.size()) + " columns");
  }
  return x.columns.front();
}

// An empty optional becomes None, which a caller can tell from a suggested 0.
py::object suggestion(const std::optional<int>& value) {
  return value ? py::object(py::int_(*value)) : py::object(py::none());
}

// Element k comes from row k, so columns built from the same rows line up by index.
template <class T, class Rows, class Field>
py::array_t<T> column(const Rows& rows, Field field) {
  py::array_t<T> array(static_cast<py::ssize_t>(rows.size()));
  T* out = array.mutable_data();
  for (const auto& row : rows) *out++ = static_cast<T>(field(row));
  return array;
}

py::array_t<double> to_array(const std::vector<double>& values) {
  py::array_t<double> array(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), array.mutable_data());
  return array;
}

}  // namespace

py::dict delay_call(py::handle x_in, int max_delay, int bins) {
  const Columns x = to_columns(x_in, "x");
  const std::span<const double> series = one_series(x);
  auto [information, correlation] = call_interruptible([&](const ProgressCallback& progress) {
    return std::pair(mutual_information(series, {.max_delay = max_delay,
                                                 .bins = bins,
                                                 .progress = stage_progress(progress, 0, 2)}),
                     autocorrelation(series, max_delay, stage_progress(progress, 1, 2)));
  });
  py::dict result;
  py::array_t<std::int64_t> tau(static_cast<py::ssize_t>(information.information.size()));
  // The index is the delay itself, starting at 0: 21 values of information give tau 0 to 20.
  for (py::ssize_t k = 0; k < tau.size(); ++k) tau.mutable_data()[k] = k;
  result["tau"] = tau;
  result["mutual_information"] = to_array(information.information);
  result["autocorrelation"] = to_array(correlation.correlation);
  result["delay_mutual_information"] = suggestion(information.first_minimum);
  result["delay_autocorrelation_zero"] = suggestion(correlation.first_zero);
  result["delay_autocorrelation_1_e"] = suggestion(correlation.below_inverse_e);
  return result;
}

py::dict dimension_call(py::handle x_in, DimensionOptions options, const std::string& norm) {
  const Columns x = to_columns(x_in, "x");
  const std::span<const double> series = one_series(x);
  // An empty name keeps the norm already in options. A name is parsed before the computation
  // begins, so an exception from parse_norm costs no computing time.
  if (!norm.empty()) options.norm = parse_norm(norm);
  const auto [neighbours, curves] = call_interruptible([&](const ProgressCallback& progress) {
    options.progress = progress;
    return estimate_dimension(series, options);
  });
  py::dict result;
  result["m"] =
      column<std::int64_t>(neighbours.rows, [](const FalseNeighbourRow& r) { return r.dimension; });
  result["fnn_distance"] =
      column<double>(neighbours.rows, [](const FalseNeighbourRow& r) { return r.distance_share; });
  result["fnn_size"] =
      column<double>(neighbours.rows, [](const FalseNeighbourRow& r) { return r.size_share; });
  result["fnn"] =
      column<double>(neighbours.rows, [](const FalseNeighbourRow& r) { return r.share; });
  // E1 and E2 have one entry per row of curves, whereas m and the fnn columns follow the rows of
  // neighbours.
  result["E1"] = column<double>(curves.rows, [](const CaoRow& r) { return r.e1; });
  result["E2"] = column<double>(curves.rows, [](const CaoRow& r) { return r.e2; });
  result["dimension_fnn"] = suggestion(neighbours.suggested);
  result["dimension_cao"] = suggestion(curves.suggested);
  // Read from the options derived for each method, so both norms are reported even when the norm
  // argument was empty.
  result["fnn_norm"] = std::string(norm_name(false_neighbour_options(options).norm));
  result["cao_norm"] = std::string(norm_name(cao_options(options).norm));
  return result;
}

}  // namespace rpcover::python
