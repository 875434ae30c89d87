#pragma once

// One recurrence plot as a front end asks for it: the embedding, the norm and comparison, the
// threshold and the Theiler window; the checks of its threshold, the plot it gives and the
// named parameters that describe it in every result.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "phase/threshold.hpp"
#include "toolbox/progress.hpp"

namespace rpcover {

struct PlotRequest {
  EmbeddingOptions embedding;
  Norm norm = Norm::euclidean;
  Comparison comparison = Comparison::less;
  Threshold threshold;
  std::size_t theiler = 1;  // cells with |i - j| < theiler are left out of every measure
};

// A plot made from its request: the embedded space, the rule with the resolved eps, and the
// resolved threshold (the eps used and, for a rate, the rate achieved).
struct RequestedPlot {
  PhaseSpace space;
  RecurrenceRule rule;
  ResolvedThreshold resolved;
};

// Returns the name of a threshold mode as the results and the options spell it: "eps",
// "eps_std" or "rate".
std::string_view threshold_mode_name(ThresholdMode mode);

// Returns the mode of that name (see threshold_mode_name); throws std::invalid_argument for
// another name.
ThresholdMode threshold_mode_named(std::string_view name);

// Returns the mode of the one threshold given among eps, eps_std and rate. Throws
// std::invalid_argument "give exactly one of <names>" when none or several are given; `names`
// spells the three as the front end's user writes them.
ThresholdMode only_threshold(bool eps, bool eps_std, bool rate, std::string_view names);

// Returns "" when `value` suits a threshold of `mode`, else why not, as "<written> is not a rate
// in (0, 1]" or "<written> is not a finite number above 0", `written` being the value as the
// user wrote it. The front ends put the option's name before it.
std::string threshold_value_problem(ThresholdMode mode, double value, std::string_view written);

// Returns the rule of the request with the given eps.
RecurrenceRule rule_of(const PlotRequest& request, double eps);

// Returns the delay embedding of `columns` under the request. Throws std::invalid_argument
// (from embed) for a series too short for it.
PhaseSpace embed_request(std::span<const std::span<const double>> columns,
                         const PlotRequest& request);

// Returns the request's threshold resolved on `space`, the space embedded from `std_input` (the
// columns the standard-deviation mode reads: the request's own, or both series of a cross
// plot). The rate search leaves out the request's Theiler window and reports to `progress`.
// Throws std::invalid_argument (from resolve_threshold) for a threshold the data rejects.
ResolvedThreshold resolve_request(std::span<const std::span<const double>> std_input,
                                  const PhaseSpace& space, const PlotRequest& request, int threads,
                                  const ProgressCallback& progress = {});

// Returns the plot of the request on `columns`: embed_request, then resolve_request with
// `std_input`. A front end that spreads a run over processes calls the two steps itself (each
// process embeds, one resolves); this function is the one-process path.
RequestedPlot prepare_request(std::span<const std::span<const double>> columns,
                              std::span<const std::span<const double>> std_input,
                              const PlotRequest& request, int threads,
                              const ProgressCallback& progress = {});

// A value of a named parameter.
using ParameterValue = std::variant<std::int64_t, std::uint64_t, double, std::string>;

struct NamedParameter {
  std::string name;
  ParameterValue value;
};

// Returns the request as the parameters of a result, in the order of every result:
// dimension, delay, norm, comparison ("<" or "<="), threshold (its mode's name), then eps_std
// (the factor) or target_rate (the rate asked) for those modes, then theiler. A fixed eps is
// not among them: it is in every row of the result.
std::vector<NamedParameter> request_parameters(const PlotRequest& request);

}  // namespace rpcover
