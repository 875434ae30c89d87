/*
 * Computes recurrence measures and pictures of series that contain NaN samples and hands them to
 * Python as dictionaries and arrays. Each call turns the numpy input into columns while it holds
 * the GIL, then embeds, resolves the threshold and sweeps on a worker thread, and builds the
 * Python result once the worker has ended. The embedding yields a space together with its excluded
 * vectors, and the two travel side by side into every library call. The calls for a rate per
 * window leave out the shared threshold step.
 */
#include "missing.hpp"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "arrays.hpp"
#include "interruptible.hpp"
#include "phase/gapped_request.hpp"
#include "phase/plot_image.hpp"
#include "results.hpp"
#include "rqa/excluded_rqa.hpp"
#include "rqa/windowed.hpp"
#include "settings.hpp"

namespace py = pybind11;

namespace rpcover::python {
namespace {

// The gapped space of x with its threshold resolved (for a rate in every window, a fixed one
// stands in: the windows resolve their own).
struct GappedPlot {
  // Holds the space, the list of excluded vectors and the count of missing samples; the three
  // describe one embedding and must stay together.
  GappedSpace gapped;
  RecurrenceRule rule;
  // Kept beside the rule because the result reports it after the space has been freed.
  ResolvedThreshold resolved;
};

// Runs on the worker thread, so it must not touch Python objects. The order is fixed: the
// threshold is resolved on the embedded space, and the rule is built from the eps that this
// yields.
GappedPlot gapped_plot(const Columns& x, const PlotRequest& request, int threads,
                       const ProgressCallback& progress) {
  GappedPlot p;
  p.gapped = embed_gapped_request(x.columns, request);
  p.resolved = resolve_gapped_request(x.columns, p.gapped, request, threads, progress);
  p.rule = rule_of(request, p.resolved.eps);
  return p;
}

// Adds each window's excluded vectors and the series' missing samples.
py::dict with_gaps(py::dict result, std::span<const WindowMeasures> windows, std::size_t missing) {
  // One entry per window, in the order of windows, so row k here belongs to row k of the other
  // columns; no windows give an array of length zero.
  py::array_t<std::int64_t> excluded(static_cast<py::ssize_t>(windows.size()));
  for (std::size_t k = 0; k < windows.size(); ++k) {
    excluded.mutable_at(static_cast<py::ssize_t>(k)) =
        static_cast<std::int64_t>(windows[k].measures.excluded);
  }
  result["excluded_vectors"] = excluded;
  result["missing_samples"] = missing;
  return result;
}

py::dict rqa_call(py::handle x_in, const PhaseSettings& settings, std::size_t lmin,
                  std::size_t vmin) {
  const Columns x = to_columns(x_in, "x");
  // The lambda may capture x and settings by reference because the call does not return before the
  // worker has ended. The tuple holds copies of what is reported, since p dies with the lambda.
  auto [measures, resolved, missing] = call_interruptible([&](const ProgressCallback& progress) {
    const GappedPlot p = gapped_plot(x, request_of(settings), settings.threads, progress);
    return std::tuple(rqa_excluding(p.gapped.space, p.gapped.excluded, p.rule,
                                    rqa_options(settings, lmin, vmin, progress)),
                      p.resolved, p.gapped.missing_samples);
  });
  py::dict result = measures_dict(measures);
  add_threshold(result, resolved);
  result["excluded_vectors"] = measures.excluded;
  result["missing_samples"] = missing;
  return result;
}

// One rule, resolved once before the windows are cut, serves all of them; windowed_rate_call is
// the variant without a common eps.
py::dict windowed_call(py::handle x_in, const PhaseSettings& settings, std::size_t lmin,
                       std::size_t vmin, std::size_t window, std::size_t step) {
  const Columns x = to_columns(x_in, "x");
  auto [windows, resolved, missing] = call_interruptible([&](const ProgressCallback& progress) {
    const GappedPlot p = gapped_plot(x, request_of(settings), settings.threads, progress);
    return std::tuple(windowed_rqa_excluding(p.gapped.space, p.gapped.excluded, p.rule, window,
                                             step, rqa_options(settings, lmin, vmin, progress)),
                      p.resolved, p.gapped.missing_samples);
  });
  py::dict result = with_gaps(windowed_dict(windows), windows, missing);
  add_threshold(result, resolved);
  return result;
}

py::dict windowed_rate_call(py::handle x_in, const PhaseSettings& settings, std::size_t lmin,
                            std::size_t vmin, std::size_t window, std::size_t step) {
  const Columns x = to_columns(x_in, "x");
  const PlotRequest request = request_of(settings);
  // Embeds directly instead of through gapped_plot, as no common threshold is needed:
  // settings.threshold_value goes to the library as the rate, and the result gets no add_threshold
  // entry.
  auto [windows, missing] = call_interruptible([&](const ProgressCallback& progress) {
    const GappedSpace gapped = embed_gapped_request(x.columns, request);
    return std::pair(
        windowed_rate_rqa_excluding(gapped.space, gapped.excluded, request.norm, request.comparison,
                                    settings.threshold_value, window, step,
                                    rqa_options(settings, lmin, vmin, progress)),
        gapped.missing_samples);
  });
  return with_gaps(windowed_rate_dict(windows), windows, missing);
}

// Returns the picture of the plot of x with the vectors that read a NaN sample left out (their
// cells light grey, see plot_image_excluding).
py::array_t<std::uint8_t> image_call(py::handle x_in, const PhaseSettings& settings,
                                     std::size_t size) {
  const Columns x = to_columns(x_in, "x");
  const PlotImage image = call_interruptible([&](const ProgressCallback& progress) {
    const GappedPlot p = gapped_plot(x, request_of(settings), settings.threads, progress);
    return plot_image_excluding(p.gapped.space, p.gapped.excluded, p.rule, size, settings.threads,
                                progress);
  });
  return image_array(image);
}

}  // namespace

// No argument has a default here, so the Python side has to pass every one of them.
void add_missing_functions(py::module_& m) {
  m.def("rqa_excluding", &rqa_call, py::arg("x"), py::arg("settings"), py::arg("lmin"),
        py::arg("vmin"));
  m.def("windowed_rqa_excluding", &windowed_call, py::arg("x"), py::arg("settings"),
        py::arg("lmin"), py::arg("vmin"), py::arg("window"), py::arg("step"));
  m.def("windowed_rate_rqa_excluding", &windowed_rate_call, py::arg("x"), py::arg("settings"),
        py::arg("lmin"), py::arg("vmin"), py::arg("window"), py::arg("step"));
  m.def("plot_image_excluding", &image_call, py::arg("x"), py::arg("settings"), py::arg("size"));
}

}  // namespace rpcover::python
