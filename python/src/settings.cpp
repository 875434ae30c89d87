#include "settings.hpp"

#include <stdexcept>

namespace rpcover::python {

EmbeddingOptions embedding_of(const PhaseSettings& settings) {
  return {.dimension = settings.dimension, .delay = settings.delay};
}

Threshold threshold_of(const PhaseSettings& settings) {
  Threshold threshold{.value = settings.threshold_value};
  if (settings.threshold_mode == "eps") {
    threshold.mode = ThresholdMode::fixed;
  } else if (settings.threshold_mode == "eps_std") {
    threshold.mode = ThresholdMode::std_factor;
  } else if (settings.threshold_mode == "rate") {
    threshold.mode = ThresholdMode::rate;
  } else {
    throw std::invalid_argument("threshold mode must be eps, eps_std or rate");
  }
  return threshold;
}

PreparedSpace prepare_space(const Columns& columns, const PhaseSettings& settings,
                            std::span<const std::span<const double>> std_input,
                            const ProgressCallback& progress) {
  PreparedSpace prepared;
  const Norm norm = parse_norm(settings.norm);
  const Comparison comparison = settings.le ? Comparison::less_equal : Comparison::less;
  prepared.space =
      embed(std::span<const std::span<const double>>(columns.columns), embedding_of(settings));
  prepared.resolved = resolve_threshold(
      threshold_of(settings), std_input, prepared.space, norm, comparison,
      {.theiler = settings.theiler, .threads = settings.threads, .progress = progress});
  prepared.rule = {.norm = norm, .comparison = comparison, .eps = prepared.resolved.eps};
  return prepared;
}

}  // namespace rpcover::python
