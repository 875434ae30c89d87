/*
 * Offers surrogate series and significance tests to Python. Both calls follow the same path: the
 * input becomes Columns, the library work runs inside call_interruptible with the progress
 * callback it supplies, and the Python result is built after that returns. The work inside the
 * lambda creates no Python objects. options_of turns the settings into library options for both
 * calls, and add_surrogate_functions registers the functions and their settings classes.
 */
#include "surrogates.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "arrays.hpp"
#include "interruptible.hpp"
#include "settings.hpp"
#include "surrogates/surrogates.hpp"

namespace py = pybind11;

namespace rpcover::python {
namespace {

// The surrogate settings as the Python layer passes them (type-checked there).
struct SurrogateSettings {
  std::string method = "fourier";
  std::uint64_t seed = kDefaultSurrogateSeed;
  std::size_t block = 0;
  // Both defaults are read from a default IaaftOptions, so they follow the library's values.
  int iterations = IaaftOptions{}.max_iterations;
  double tolerance = IaaftOptions{}.tolerance;
};

// The plot settings in `twin` are translated whatever the method is, so an unknown norm or
// threshold mode throws even for "fourier". They also supply the thread count for all methods. The
// progress callback is left for the caller to set.
SurrogateOptions options_of(const SurrogateSettings& s, const PhaseSettings& twin) {
  SurrogateOptions options;
  options.method = parse_surrogate_method(s.method);
  options.seed = s.seed;
  options.block_length = s.block;
  // The braces fill IaaftOptions by position, so this relies on the iterations coming before the
  // tolerance there.
  options.iaaft = {s.iterations, s.tolerance};
  options.twin = twin_options_of(request_of(twin));
  options.threads = twin.threads;
  return options;
}

// Rejects no columns as well as several, which makes front() valid. The result is a view, so `x`
// must outlive its use.
std::span<const double> one_series(const Columns& x) {
  if (x.columns.size() != 1) throw std::invalid_argument("x: a surrogate needs one series (1-D)");
  return x.columns.front();
}

// The first row sets the width, and the rows are written one after another in C order: with 2 rows
// of 3 values, row 1 starts at offset 3. All rows must therefore have the same length. No rows
// gives a 0 x 0 array.
py::array_t<double> to_array(const std::vector<std::vector<double>>& rows) {
  const auto k = static_cast<py::ssize_t>(rows.size());
  const auto n = static_cast<py::ssize_t>(rows.empty() ? 0 : rows.front().size());
  py::array_t<double> array({k, n});
  double* out = array.mutable_data();
  for (const std::vector<double>& row : rows) out = std::copy(row.begin(), row.end(), out);
  return array;
}

// Returns the K x N array of surrogates 0 .. count - 1.
py::array_t<double> surrogate_call(py::handle x_in, const SurrogateSettings& settings,
                                   std::size_t count, const PhaseSettings& twin) {
  // Declared outside the lambda so that the view one_series takes of it stays valid for the whole
  // computation.
  const Columns x = to_columns(x_in, "x");
  std::vector<std::vector<double>> rows = call_interruptible([&](const ProgressCallback& progress) {
    SurrogateOptions options = options_of(settings, twin);
    options.progress = progress;
    std::vector<std::vector<double>> values;
    for (Surrogate& s : make_surrogates(one_series(x), options, count)) {
      // Moving takes over each surrogate's storage instead of copying the series; the other
      // members of the surrogate are dropped.
      values.push_back(std::move(s.values));
    }
    return values;
  });
  return to_array(rows);
}

py::dict result_dict(const SignificanceResult& result) {
  py::dict out;
  out["method"] = std::string(surrogate_method_name(result.method));
  out["seed"] = result.seed;
  out["surrogates"] = result.surrogates;
  out["threshold_policy"] = std::string(threshold_policy_name(result.threshold_policy));
  py::list measures;
  for (const MeasureTest& t : result.measures) {
    py::dict m;
    m["measure"] = t.name;
    m["value"] = t.data;
    m["mean"] = t.mean;
    m["std"] = t.standard_deviation;
    m["z"] = t.z;
    m["p_greater"] = t.p_greater;
    m["p_less"] = t.p_less;
    m["p_two_sided"] = t.p_two_sided;
    m["valid"] = t.valid;
    // Given a pointer and no owner object, array_t copies the values, so the array remains valid
    // after `result` is destroyed. The arrays further down rely on this too.
    m["surrogate_values"] =
        py::array_t<double>(static_cast<py::ssize_t>(t.values.size()), t.values.data());
    measures.append(m);
  }
  out["measures"] = measures;
  out["iterations"] = py::array_t<int>(static_cast<py::ssize_t>(result.iterations.size()),
                                       result.iterations.data());
  out["spectral_error"] = py::array_t<double>(
      static_cast<py::ssize_t>(result.spectral_error.size()), result.spectral_error.data());
  return out;
}

// Returns the test of the RQA measures (lines >= lmin, vmin) or, with trials > 0, of the cover
// error, against `count` surrogates; the twin plot is the measures' own.
py::dict significance_call(py::handle x_in, const PhaseSettings& phase, std::size_t lmin,
                           std::size_t vmin, const CoverOptions& cover,
                           const SurrogateSettings& settings, std::size_t count) {
  const Columns x = to_columns(x_in, "x");
  const SignificanceResult result = call_interruptible([&](const ProgressCallback& progress) {
    const PlotRequest request = request_of(phase);
    SignificanceOptions options;
    options.surrogates = count;
    options.surrogate = options_of(settings, phase);
    // The surrogates and the measures of the series in flight share one lock.
    const ProgressCallback shared = serialised(progress);
    // The same wrapped callback goes to the surrogates and to whichever measure function is chosen
    // below. Passing `progress` itself to one of them would bypass the lock.
    options.surrogate.progress = shared;
    options.threshold_policy = threshold_policy(request.threshold);
    // A copy is needed because `cover` is const and its progress has to be set for this call.
    CoverOptions trials = cover;
    trials.progress = shared;
    // The number of trials picks the test: 0 tests the RQA measures with lmin and vmin, while 100
    // tests the cover error and leaves lmin and vmin unread.
    const MeasureFunction measure = cover.trials > 0
                                        ? cover_measure_function(request, trials)
                                        : rqa_measure_function(request, lmin, vmin, shared);
    return test_significance(one_series(x), measure, options);
  });
  return result_dict(result);
}

}  // namespace

void add_surrogate_functions(py::module_& m) {
  m.attr("DEFAULT_SURROGATE_SEED") = kDefaultSurrogateSeed;
  py::class_<SurrogateSettings>(m, "SurrogateSettings", "Method and draws of surrogates.")
      .def(py::init<>())
      .def_readwrite("method", &SurrogateSettings::method)
      .def_readwrite("seed", &SurrogateSettings::seed)
      .def_readwrite("block", &SurrogateSettings::block)
      .def_readwrite("iterations", &SurrogateSettings::iterations)
      .def_readwrite("tolerance", &SurrogateSettings::tolerance);
  // The progress member is not exposed here; significance_call sets it on its own copy.
  py::class_<CoverOptions>(m, "CoverOptions", "Trials of a cover estimate.")
      .def(py::init<>())
      .def_readwrite("inputs", &CoverOptions::inputs)
      .def_readwrite("trials", &CoverOptions::trials)
      .def_readwrite("seed", &CoverOptions::seed)
      .def_readwrite("exclude_target", &CoverOptions::exclude_target);
  // In both functions "n" is the number of surrogates, not the length of the series.
  m.def("surrogate", &surrogate_call, py::arg("x"), py::arg("settings"), py::arg("n"),
        py::arg("twin"));
  m.def("significance", &significance_call, py::arg("x"), py::arg("phase"), py::arg("lmin"),
        py::arg("vmin"), py::arg("cover"), py::arg("settings"), py::arg("n"));
}

}  // namespace rpcover::python
