/*
 * Copies library results into Python dictionaries, with plain numbers stored directly and vectors
 * copied into new numpy arrays, so a returned dictionary does not depend on the lifetime of the
 * C++ result. The two to_array overloads choose int64 or float64 from the element type, and
 * window_column does the same job for one field taken across a row of windows. windowed_rate_dict
 * extends the dictionary made by windowed_dict, while add_threshold writes into a dictionary the
 * caller already has. Everything here creates Python objects, so the caller must hold the GIL.
 */
#include "results.hpp"

#include <pybind11/numpy.h>

#include <cstdint>
#include <string>
#include <vector>

namespace py = pybind11;

namespace rpcover::python {
namespace {

// Returns the counts as an int64 array (signed, so that numpy arithmetic with Python ints
// stays integer; every count is far below 2^63).
py::array_t<std::int64_t> to_array(const std::vector<std::uint64_t>& values) {
  // The array is allocated without initial values and the copy then fills every element,
  // converting each count to signed on the way. An empty vector gives an array of length 0.
  py::array_t<std::int64_t> array(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), array.mutable_data());
  return array;
}

// Returns the values as a float64 array.
py::array_t<double> to_array(const std::vector<double>& values) {
  py::array_t<double> array(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), array.mutable_data());
  return array;
}

// Returns one column of a windowed table: field(measures) of every window.
template <class T, class Field>
py::array_t<T> window_column(std::span<const WindowMeasures> windows, Field field) {
  // Entry w of the array belongs to window w, so arrays made from the same span line up by index.
  // The cast to T fixes the dtype whatever type the field has.
  py::array_t<T> array(static_cast<py::ssize_t>(windows.size()));
  T* out = array.mutable_data();
  for (const WindowMeasures& window : windows) *out++ = static_cast<T>(field(window));
  return array;
}

}  // namespace

py::dict measures_dict(const RqaMeasures& measures) {
  py::dict result;
  result["n"] = measures.n;
  result["recurrent"] = measures.recurrent;
  result["cells"] = measures.cells;
  // Names and values both come from measure_fields, which windowed_dict uses too, so a measure
  // added there shows up in both dictionaries.
  for (const auto& [name, value] : measure_fields(measures)) result[py::str(name)] = value;
  // The line lengths (and NMPRT below) stay integers (the fields above keep their order).
  result["Lmax"] = measures.Lmax;
  result["Vmax"] = measures.Vmax;
  result["Wmax"] = measures.Wmax;
  py::dict histograms;
  histograms["diagonal"] = to_array(measures.histograms.diagonal);
  histograms["vertical"] = to_array(measures.histograms.vertical);
  histograms["white"] = to_array(measures.histograms.white);
  result["histograms"] = histograms;
  result["NMPRT"] = measures.NMPRT;
  const std::vector<double> rates = diagonal_rates(measures);
  py::array_t<double> rate_array(static_cast<py::ssize_t>(rates.size()));
  std::copy(rates.begin(), rates.end(), rate_array.mutable_data());
  result["diagonal_rates"] = rate_array;
  return result;
}

py::dict windowed_dict(std::span<const WindowMeasures> windows) {
  py::dict result;
  result["start"] =
      window_column<std::int64_t>(windows, [](const WindowMeasures& w) { return w.start; });
  result["n"] =
      window_column<std::int64_t>(windows, [](const WindowMeasures& w) { return w.measures.n; });
  result["recurrent"] = window_column<std::int64_t>(
      windows, [](const WindowMeasures& w) { return w.measures.recurrent; });
  result["cells"] = window_column<std::int64_t>(
      windows, [](const WindowMeasures& w) { return w.measures.cells; });
  // A default-constructed set of measures supplies the names and the number of fields; its values
  // are not read. The keys therefore exist even when there are no windows, each with an empty
  // array.
  const RqaMeasures none;
  for (std::size_t field = 0; field < measure_fields(none).size(); ++field) {
    // The name is taken from `none` and the value from each window by the same index, so
    // measure_fields must give the same fields in the same order for every RqaMeasures.
    result[py::str(measure_fields(none)[field].first)] = window_column<double>(
        windows,
        [field](const WindowMeasures& w) { return measure_fields(w.measures)[field].second; });
  }
  return result;
}

py::dict windowed_rate_dict(std::span<const WindowMeasures> windows) {
  py::dict result = windowed_dict(windows);
  result["eps"] =
      window_column<double>(windows, [](const WindowMeasures& w) { return w.threshold.eps; });
  result["rate"] =
      window_column<double>(windows, [](const WindowMeasures& w) { return w.threshold.rate; });
  return result;
}

py::dict cover_dict(const CoverResult& result) {
  py::dict out;
  out["n"] = result.n;
  out["mean_error"] = result.mean_error;
  out["mean_error_over_n"] = result.mean_error_over_n;
  out["standard_error"] = result.standard_error;
  out["trials"] = result.trials;
  out["inputs"] = result.inputs;
  out["seed"] = result.seed;
  out["exclude_target"] = result.exclude_target;
  // The key "details" is left out when no trials were kept. The test also protects the front()
  // below, which needs at least one trial.
  if (!result.details.empty()) {
    const auto trials = static_cast<py::ssize_t>(result.details.size());
    // The first trial sets the column count, so every trial must hold at least that many inputs.
    // With 3 trials of 2 inputs the array is 3 x 2 and trial 1 fills row 1.
    const auto k = static_cast<py::ssize_t>(result.details.front().inputs.size());
    py::array_t<std::int64_t> inputs({trials, k});
    py::array_t<std::int64_t> target(trials);
    py::array_t<std::int64_t> error_count(trials);
    // The unchecked view tests the number of dimensions once and then skips bounds checks on each
    // access, so the loops below must stay within trials and k.
    auto in = inputs.mutable_unchecked<2>();
    for (py::ssize_t t = 0; t < trials; ++t) {
      const CoverTrial& trial = result.details[static_cast<std::size_t>(t)];
      for (py::ssize_t c = 0; c < k; ++c) in(t, c) = trial.inputs[static_cast<std::size_t>(c)];
      target.mutable_at(t) = trial.target;
      error_count.mutable_at(t) = trial.error_count;
    }
    py::dict details;
    details["inputs"] = inputs;
    details["target"] = target;
    details["error_count"] = error_count;
    out["details"] = details;
  }
  return out;
}

py::dict network_dict(const NetworkMeasures& measures) {
  const NetworkGlobal& g = measures.global;
  py::dict result;
  result["n"] = g.nodes;
  result["edges"] = g.edges;
  result["edge_density"] = g.edge_density;
  result["transitivity"] = g.transitivity;
  result["clustering"] = g.clustering;
  result["average_path_length"] = g.average_path_length;
  result["diameter"] = g.diameter;
  result["connected_pairs"] = g.connected_pairs;
  result["components"] = g.components;
  result["largest_component"] = g.largest_component;
  result["assortativity"] = g.assortativity;
  const NetworkNodes& n = measures.nodes;
  py::dict nodes;
  // The temporary vector of uint64 selects the to_array overload that yields int64.
  nodes["degree"] = to_array(std::vector<std::uint64_t>(n.degree.begin(), n.degree.end()));
  nodes["local_rate"] = to_array(n.recurrence_rate);
  nodes["clustering"] = to_array(n.clustering);
  nodes["closeness"] = to_array(n.closeness);
  // An empty vector means no key at all rather than an empty array, so a reader has to test for
  // "betweenness" first.
  if (!n.betweenness.empty()) nodes["betweenness"] = to_array(n.betweenness);
  result["nodes"] = nodes;
  return result;
}

// Changes the caller's dictionary in place and replaces "eps" and "rate" if they are already
// there.
void add_threshold(py::dict& result, const ResolvedThreshold& resolved) {
  result["eps"] = resolved.eps;
  result["rate"] = resolved.rate;
}

}  // namespace rpcover::python
