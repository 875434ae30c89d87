/*
 * Translates the flat settings passed from Python into the library's own option types.
 * prepare_space goes through request_of, so a space is built from the same request that other
 * callers get from these settings.
 */
#include "settings.hpp"

namespace rpcover::python {

PlotRequest request_of(const PhaseSettings& settings) {
  PlotRequest request;
  request.embedding = {.dimension = settings.dimension, .delay = settings.delay};
  request.norm = parse_norm(settings.norm);
  request.comparison = settings.le ? Comparison::less_equal : Comparison::less;
  request.threshold = {.mode = threshold_mode_named(settings.threshold_mode),
                       .value = settings.threshold_value,
                       .inner = settings.threshold_inner};
  request.theiler = settings.theiler;
  request.normalize = settings.normalize;
  return request;
}

RqaOptions rqa_options(const PhaseSettings& settings, std::size_t lmin, std::size_t vmin,
                       const ProgressCallback& progress) {
  // The Theiler window is the same field that request_of puts in the plot request, so the
  // threshold and the measures work with one value.
  return {.theiler = settings.theiler,
          .lmin = lmin,
          .vmin = vmin,
          .threads = settings.threads,
          .progress = progress};
}

PreparedSpace prepare_space(const Columns& columns, const PhaseSettings& settings,
                            std::span<const std::span<const double>> std_input,
                            const ProgressCallback& progress) {
  // The span is only a view of the column list, so `columns` must stay alive during the call.
  return prepare_request(std::span<const std::span<const double>>(columns.columns), std_input,
                         request_of(settings), settings.threads, progress);
}

}  // namespace rpcover::python
