#include "phase/plot_request.hpp"

#include <cmath>
#include <stdexcept>

namespace rpcover {

std::string_view threshold_mode_name(ThresholdMode mode) {
  switch (mode) {
    case ThresholdMode::std_factor:
      return "eps_std";
    case ThresholdMode::rate:
      return "rate";
    case ThresholdMode::fixed:
      break;
  }
  return "eps";
}

ThresholdMode threshold_mode_named(std::string_view name) {
  for (ThresholdMode mode :
       {ThresholdMode::fixed, ThresholdMode::std_factor, ThresholdMode::rate}) {
    if (name == threshold_mode_name(mode)) return mode;
  }
  throw std::invalid_argument("threshold mode must be eps, eps_std or rate");
}

ThresholdMode only_threshold(bool eps, bool eps_std, bool rate, std::string_view names) {
  if (int{eps} + int{eps_std} + int{rate} != 1) {
    throw std::invalid_argument("give exactly one of " + std::string(names));
  }
  if (eps) return ThresholdMode::fixed;
  return eps_std ? ThresholdMode::std_factor : ThresholdMode::rate;
}

std::string threshold_value_problem(ThresholdMode mode, double value, std::string_view written) {
  if (mode == ThresholdMode::rate) {
    if (value > 0 && value <= 1) return {};
    return std::string(written) + " is not a rate in (0, 1]";
  }
  if (std::isfinite(value) && value > 0) return {};
  return std::string(written) + " is not a finite number above 0";
}

RecurrenceRule rule_of(const PlotRequest& request, double eps) {
  return {request.norm, request.comparison, eps};
}

PhaseSpace embed_request(std::span<const std::span<const double>> columns,
                         const PlotRequest& request) {
  return embed(columns, request.embedding);
}

ResolvedThreshold resolve_request(std::span<const std::span<const double>> std_input,
                                  const PhaseSpace& space, const PlotRequest& request, int threads,
                                  const ProgressCallback& progress) {
  ThresholdOptions options;
  options.theiler = request.theiler;
  options.threads = threads;
  options.progress = progress;
  return resolve_threshold(request.threshold, std_input, space, request.norm, request.comparison,
                           options);
}

RequestedPlot prepare_request(std::span<const std::span<const double>> columns,
                              std::span<const std::span<const double>> std_input,
                              const PlotRequest& request, int threads,
                              const ProgressCallback& progress) {
  RequestedPlot plot;
  plot.space = embed_request(columns, request);
  plot.resolved = resolve_request(std_input, plot.space, request, threads, progress);
  plot.rule = rule_of(request, plot.resolved.eps);
  return plot;
}

std::vector<NamedParameter> request_parameters(const PlotRequest& request) {
  std::vector<NamedParameter> parameters = {
      {"dimension", std::int64_t{request.embedding.dimension}},
      {"delay", std::int64_t{request.embedding.delay}},
      {"norm", std::string(norm_name(request.norm))},
      {"comparison", std::string(comparison_name(request.comparison))},
      {"threshold", std::string(threshold_mode_name(request.threshold.mode))},
  };
  if (request.threshold.mode == ThresholdMode::std_factor) {
    parameters.push_back({"eps_std", request.threshold.value});
  } else if (request.threshold.mode == ThresholdMode::rate) {
    parameters.push_back({"target_rate", request.threshold.value});
  }
  parameters.push_back({"theiler", std::uint64_t{request.theiler}});
  return parameters;
}

}  // namespace rpcover
