/*
 * Turns a recurrence plot request into functions from one series to named numbers, the form a
 * significance test calls on the data and on its surrogates. Each returned function rebuilds the
 * plot from the series it is given, then takes the neighbour or the rule-based path by the
 * threshold mode. No result is carried over from one series to the next.
 */
#include "surrogates/plot_measures.hpp"

#include <string>
#include <utility>

#include "phase/neighbour_request.hpp"
#include "rqa/neighbour_rqa.hpp"
#include "rqa/quantify.hpp"

namespace rpcover {

RequestedPlot plot_on_series(const PlotRequest& request, std::span<const double> series) {
  const std::span<const double> columns[] = {series};
  return prepare_request(columns, columns, request, 1);
}

TwinOptions twin_options_of(const PlotRequest& request) {
  // The braces fill TwinOptions by position, so this order must follow that type's own.
  return {request.embedding, request.threshold, request.norm, request.comparison, request.theiler};
}

MeasureFunction rqa_measure_function(const PlotRequest& request, std::size_t lmin, std::size_t vmin,
                                     const ProgressCallback& progress) {
  // Captured by value, because the function is called after this one has returned.
  return [request, lmin, vmin, progress](std::span<const double> series) {
    const RequestedPlot plot = plot_on_series(request, series);
    RqaOptions options;
    options.theiler = request.theiler;
    options.lmin = lmin;
    options.vmin = vmin;
    options.threads = 1;
    options.progress = progress;
    const RqaMeasures measures =
        neighbour_mode(request.threshold.mode)
            ? neighbour_rqa(request_neighbour_plot(request, plot.space, 1), options)
            : rqa(plot.space, plot.rule, options);
    std::vector<NamedValue> values;
    for (const auto& [name, value] : measure_fields(measures)) {
      values.push_back({std::string(name), value});
    }
    return values;
  };
}

MeasureFunction cover_measure_function(const PlotRequest& request, CoverOptions options) {
  // Overrides the caller's choice on a local copy: the parallelism is over series, not inside one.
  options.threads = 1;
  options.details = false;
  return [request, options](std::span<const double> series) {
    const RequestedPlot plot = plot_on_series(request, series);
    const CoverResult cover =
        neighbour_mode(request.threshold.mode)
            ? cover_error(request_neighbour_plot(request, plot.space, 1), options)
            : cover_error(plot.space, plot.rule, options);
    return std::vector<NamedValue>{{"mean_error_over_n", cover.mean_error_over_n}};
  };
}

}  // namespace rpcover
