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
  bool normalize = false;   // z-score each column before embedding (see normalized_columns)
};

// A plot made from its request: the embedded space, the rule with the resolved eps, and the
// resolved threshold (the eps used and, for a rate, the rate achieved).
struct RequestedPlot {
  PhaseSpace space;
  RecurrenceRule rule;
  ResolvedThreshold resolved;
};

// Returns the name of a threshold mode as the results and the options spell it: "eps",
// "eps_std", "rate", "eps_max", "eps_mean", "neighbours", "local_rate" or "corridor".
std::string_view threshold_mode_name(ThresholdMode mode);

// Returns the mode of that name (see threshold_mode_name); throws std::invalid_argument for
// another name.
ThresholdMode threshold_mode_named(std::string_view name);

// The threshold options a front end's user gave, one flag per mode.
struct GivenThresholds {
  bool eps = false, eps_std = false, rate = false, eps_max = false, eps_mean = false;
  bool neighbours = false, local_rate = false;
  bool corridor = false;
};

// Returns the mode of the one threshold given. Throws std::invalid_argument "give exactly one
// of <names>" when none or several are given; `names` spells them as the front end's user
// writes them.
ThresholdMode only_threshold(const GivenThresholds& given, std::string_view names);

// Returns whether a mode is resolved on the distances of the plot itself (rate, eps_max,
// eps_mean), so that it needs an auto-plot.
bool resolved_on_plot(ThresholdMode mode);

// Returns "" when `value` suits a threshold of `mode`, else why not, as "<written> is not a rate
// in (0, 1]", "<written> is not a local rate in (0, 1)", "<written> is not a whole number of
// neighbours, 1 or more" or "<written> is not a finite number above 0", `written` being the
// value as the user wrote it. The front ends put the option's name before it.
std::string threshold_value_problem(ThresholdMode mode, double value, std::string_view written);

// Returns the rule of the request with the given eps; a corridor request's rule has its inner
// edge (eps_in) too.
RecurrenceRule rule_of(const PlotRequest& request, double eps);

// Returns each column less its mean, divided by its population standard deviation (divided by
// the sample count). Throws std::invalid_argument for a sample that is not finite (as embed
// names it: "column C, index I is not finite") and for a column of one value (no deviation).
std::vector<std::vector<double>> normalized_columns(
    std::span<const std::span<const double>> columns);

// Returns the delay embedding of `columns` (normalized first when the request says so) under
// the request. Throws std::invalid_argument (from embed) for a series too short for it, and
// as normalized_columns does.
PhaseSpace embed_request(std::span<const std::span<const double>> columns,
                         const PlotRequest& request);

// Returns the request's threshold resolved on `space`, the space embedded from `std_input` (the
// columns the standard-deviation mode reads: the request's own, or both series of a cross
// plot; normalized as the request says). The rate search and the distance scales leave out the
// request's Theiler window and report to `progress`. A fixed amount of neighbours (see
// phase/neighbour_request.hpp) has no eps: its K is checked against the space and NaN returned
// for eps and rate. Throws std::invalid_argument (from resolve_threshold) for a threshold the
// data rejects.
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

// A cross plot made from its request: both series embedded alike, under one rule.
struct RequestedCrossPlot {
  PhaseSpace a, b;  // the rows' and the columns' series
  RecurrenceRule rule;
  ResolvedThreshold resolved;
};

// Returns the request's threshold resolved on the cross plot of `a` against `b`; `std_input`
// holds the columns of both series (the standard-deviation mode pools them). The rate counts
// every cell outside the request's Theiler window once. Throws std::invalid_argument (from
// resolve_cross_threshold) for a threshold the data rejects, and for a fixed amount of
// neighbours (a plot of one series).
ResolvedThreshold resolve_cross_request(std::span<const std::span<const double>> std_input,
                                        const PhaseSpace& a, const PhaseSpace& b,
                                        const PlotRequest& request, int threads,
                                        const ProgressCallback& progress = {});

// How the two series of a cross plot are named in its messages.
struct CrossNames {
  std::string_view a = "a", b = "b";
};

// Throws std::invalid_argument "<b>: a cross plot needs as many columns in <b> as in <a>"
// unless the two series hold as many columns.
void check_cross_columns(std::size_t a_columns, std::size_t b_columns, const CrossNames& names);

// Returns the cross plot of the request: `a_columns` and `b_columns` embedded alike, then
// resolve_cross_request over the columns of both. Throws std::invalid_argument for a series
// too short or not finite (the first series checked first), for series of different column
// counts ("<b>: a cross plot needs as many columns in <b> as in <a>") and for a threshold the
// data rejects.
RequestedCrossPlot prepare_cross_request(std::span<const std::span<const double>> a_columns,
                                         std::span<const std::span<const double>> b_columns,
                                         const PlotRequest& request, int threads,
                                         const CrossNames& names = {},
                                         const ProgressCallback& progress = {});

// A value of a named parameter.
using ParameterValue = std::variant<std::int64_t, std::uint64_t, double, std::string>;

struct NamedParameter {
  std::string name;
  ParameterValue value;
};

// Returns the request as the parameters of a result, in the order of every result:
// dimension, delay, norm, comparison ("<" or "<="), threshold (its mode's name), then eps_std,
// eps_max or eps_mean (the factor, under the mode's name), target_rate (the rate asked),
// neighbours (K, a whole number), local_rate (q) or eps_in (a corridor's inner edge; its outer
// edge is the row's eps) for those modes, then theiler, then normalize ("z-score") only when the
// columns were normalized. A fixed eps is not among them: it is in every row of the result.
std::vector<NamedParameter> request_parameters(const PlotRequest& request);

}  // namespace rpcover
