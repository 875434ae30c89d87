/*
 * Turns a front end's request into what a plot is computed from: an embedded space, a resolved
 * threshold and a rule. Columns are z-scored when asked and embedded first, because some
 * thresholds are resolved on the distances of that space; the eps found then goes into the rule.
 * The cross path does the same with two spaces and one threshold for both. Modes that fix an
 * amount of neighbours pass through the single-plot path with NaN in place of eps.
 */
#include "phase/plot_request.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "phase/neighbour_request.hpp"

namespace rpcover {

namespace {

// The eps and rate of a plot of fixed neighbours, which has neither.
constexpr double kNoEps = std::numeric_limits<double>::quiet_NaN();

// Returns the rate search's settings of the request.
ThresholdOptions threshold_options(const PlotRequest& request, int threads,
                                   const ProgressCallback& progress) {
  ThresholdOptions options;
  options.theiler = request.theiler;
  options.threads = threads;
  options.progress = progress;
  return options;
}

}  // namespace

// The fixed mode leaves the switch and takes the final return, so a value outside the enum would
// read "eps" too. With no default label, a compiler that checks switches can report a mode added
// without a name.
std::string_view threshold_mode_name(ThresholdMode mode) {
  switch (mode) {
    case ThresholdMode::std_factor:
      return "eps_std";
    case ThresholdMode::rate:
      return "rate";
    case ThresholdMode::max_fraction:
      return "eps_max";
    case ThresholdMode::mean_fraction:
      return "eps_mean";
    case ThresholdMode::neighbours:
      return "neighbours";
    case ThresholdMode::local_rate:
      return "local_rate";
    case ThresholdMode::corridor:
      return "corridor";
    case ThresholdMode::fixed:
      break;
  }
  return "eps";
}

ThresholdMode threshold_mode_named(std::string_view name) {
  // Searches by comparing with threshold_mode_name, so the spellings live in one place. A new mode
  // must join this list as well, or its own name would be refused here.
  for (ThresholdMode mode :
       {ThresholdMode::fixed, ThresholdMode::std_factor, ThresholdMode::rate,
        ThresholdMode::max_fraction, ThresholdMode::mean_fraction, ThresholdMode::neighbours,
        ThresholdMode::local_rate, ThresholdMode::corridor}) {
    if (name == threshold_mode_name(mode)) return mode;
  }
  throw std::invalid_argument(
      "threshold mode must be eps, eps_std, rate, eps_max, eps_mean, neighbours, local_rate or "
      "corridor");
}

ThresholdMode only_threshold(const GivenThresholds& given, std::string_view names) {
  const std::pair<bool, ThresholdMode> modes[] = {{given.eps, ThresholdMode::fixed},
                                                  {given.eps_std, ThresholdMode::std_factor},
                                                  {given.rate, ThresholdMode::rate},
                                                  {given.eps_max, ThresholdMode::max_fraction},
                                                  {given.eps_mean, ThresholdMode::mean_fraction},
                                                  {given.neighbours, ThresholdMode::neighbours},
                                                  {given.local_rate, ThresholdMode::local_rate},
                                                  {given.corridor, ThresholdMode::corridor}};
  // The flags are counted, not stopped at the first, so that two given thresholds are refused as
  // none is. `chosen` keeps the last one set and is returned only when the count is 1, so its
  // starting value never stands for a missing option.
  int count = 0;
  ThresholdMode chosen = ThresholdMode::fixed;
  for (const auto& [set, mode] : modes) {
    if (!set) continue;
    ++count;
    chosen = mode;
  }
  if (count != 1) throw std::invalid_argument("give exactly one of " + std::string(names));
  return chosen;
}

bool resolved_on_plot(ThresholdMode mode) {
  return mode == ThresholdMode::rate || mode == ThresholdMode::max_fraction ||
         mode == ThresholdMode::mean_fraction;
}

std::vector<std::vector<double>> normalized_columns(
    std::span<const std::span<const double>> columns) {
  check_finite_columns(columns);  // a NaN would pass for a column without deviation
  std::vector<std::vector<double>> out;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const std::span<const double> column = columns[c];
    double sum = 0;
    for (double v : column) sum += v;
    // An empty column gets mean 0 here, then a deviation of 0 / 0, which is NaN and is refused
    // below.
    const double mean = column.empty() ? 0 : sum / static_cast<double>(column.size());
    double squares = 0;
    for (double v : column) squares += (v - mean) * (v - mean);
    // Divides by the sample count, not by one less: the column 1, 3 has mean 2, squares 2 and
    // deviation 1, and becomes -1, 1.
    const double deviation = std::sqrt(squares / static_cast<double>(column.size()));
    // Written as a negated condition so that NaN fails it along with 0; a sum of squares that
    // overflowed to infinity is refused too.
    if (!(deviation > 0 && std::isfinite(deviation))) {
      throw std::invalid_argument("column " + std::to_string(c + 1) +
                                  " has no deviation to normalize by (all its values equal)");
    }
    // The reference holds only until the next emplace_back, which may move the vectors, so it is
    // used within this pass alone.
    std::vector<double>& z = out.emplace_back(column.size());
    for (std::size_t k = 0; k < column.size(); ++k) z[k] = (column[k] - mean) / deviation;
  }
  return out;
}

std::string threshold_value_problem(ThresholdMode mode, double value, std::string_view written) {
  // These two modes have limits of their own, checked with the rest of the neighbour code.
  if (mode == ThresholdMode::neighbours || mode == ThresholdMode::local_rate) {
    return neighbour_value_problem(mode, value, written);
  }
  if (mode == ThresholdMode::rate) {
    // NaN fails both comparisons and is refused; a rate of exactly 1 is accepted.
    if (value > 0 && value <= 1) return {};
    return std::string(written) + " is not a rate in (0, 1]";
  }
  // Covers the plain eps, the three factors and a corridor's value. The corridor's inner edge is
  // not an argument, so it is not looked at here.
  if (std::isfinite(value) && value > 0) return {};
  return std::string(written) + " is not a finite number above 0";
}

RecurrenceRule rule_of(const PlotRequest& request, double eps) {
  RecurrenceRule rule{request.norm, request.comparison, eps};
  // Set for a corridor alone, because is_corridor asks only whether eps_in is present. An inner
  // edge of 0 copied into a plain rule would make it a corridor, which under <= loses the pairs at
  // distance 0.
  if (request.threshold.mode == ThresholdMode::corridor) rule.eps_in = request.threshold.inner;
  return rule;
}

namespace {

// Returns spans over the columns.
std::vector<std::span<const double>> spans_of(const std::vector<std::vector<double>>& columns) {
  // The spans view the vectors' storage, so `columns` must outlive them and must not be resized
  // meanwhile.
  return {columns.begin(), columns.end()};
}

}  // namespace

PhaseSpace embed_request(std::span<const std::span<const double>> columns,
                         const PlotRequest& request) {
  if (!request.normalize) return embed(columns, request.embedding);
  // Kept in a named local because the spans passed to embed point into it until that call returns.
  const std::vector<std::vector<double>> z = normalized_columns(columns);
  return embed(spans_of(z), request.embedding);
}

ResolvedThreshold resolve_request(std::span<const std::span<const double>> std_input,
                                  const PhaseSpace& space, const PlotRequest& request, int threads,
                                  const ProgressCallback& progress) {
  if (neighbour_mode(request.threshold.mode)) {
    // Called only for its check; the result is dropped.
    requested_neighbours(request, space.size);  // refuses a K the plot cannot hold
    // A rule built from this NaN finds no cell recurrent, since every comparison with NaN is
    // false, and check_rule refuses it. Plots of these modes have to be drawn from their
    // neighbours, not from the rule.
    return {kNoEps, kNoEps};
  }
  const ThresholdOptions options = threshold_options(request, threads, progress);
  // Only the standard-deviation mode reads std_input. The space already comes from normalized
  // columns, so the raw deviation would give an eps on another scale than its distances; the other
  // modes need no second normalization.
  if (request.normalize && request.threshold.mode == ThresholdMode::std_factor) {
    const std::vector<std::vector<double>> z = normalized_columns(std_input);
    return resolve_threshold(request.threshold, spans_of(z), space, request.norm,
                             request.comparison, options);
  }
  return resolve_threshold(request.threshold, std_input, space, request.norm, request.comparison,
                           options);
}

RequestedPlot prepare_request(std::span<const std::span<const double>> columns,
                              std::span<const std::span<const double>> std_input,
                              const PlotRequest& request, int threads,
                              const ProgressCallback& progress) {
  RequestedPlot plot;
  plot.space = embed_request(columns, request);
  // Needs the space filled just above, and the rule below needs the eps found here, so the three
  // steps cannot change places.
  plot.resolved = resolve_request(std_input, plot.space, request, threads, progress);
  plot.rule = rule_of(request, plot.resolved.eps);
  return plot;
}

ResolvedThreshold resolve_cross_request(std::span<const std::span<const double>> std_input,
                                        const PhaseSpace& a, const PhaseSpace& b,
                                        const PlotRequest& request, int threads,
                                        const ProgressCallback& progress) {
  // Refused before any distance is computed.
  if (neighbour_mode(request.threshold.mode)) {
    throw std::invalid_argument("a fixed amount of neighbours is for the plot of one series");
  }
  const ThresholdOptions options = threshold_options(request, threads, progress);
  if (request.normalize && request.threshold.mode == ThresholdMode::std_factor) {
    // Each column z-scored as the embedding is, then pooled.
    const std::vector<std::vector<double>> z = normalized_columns(std_input);
    return resolve_cross_threshold(request.threshold, spans_of(z), a, b, request.norm,
                                   request.comparison, options);
  }
  return resolve_cross_threshold(request.threshold, std_input, a, b, request.norm,
                                 request.comparison, options);
}

void check_cross_columns(std::size_t a_columns, std::size_t b_columns, const CrossNames& names) {
  // The message opens with the second series' name: with 2 columns in a and 3 in b it reads "b: a
  // cross plot needs as many columns in b as in a".
  if (a_columns != b_columns) {
    throw std::invalid_argument(std::string(names.b) + ": a cross plot needs as many columns in " +
                                std::string(names.b) + " as in " + std::string(names.a));
  }
}

RequestedCrossPlot prepare_cross_request(std::span<const std::span<const double>> a_columns,
                                         std::span<const std::span<const double>> b_columns,
                                         const PlotRequest& request, int threads,
                                         const CrossNames& names,
                                         const ProgressCallback& progress) {
  RequestedCrossPlot plot;
  plot.a = embed_request(a_columns, request);
  plot.b = embed_request(b_columns, request);
  // Checked after both embeddings, so a series that is too short or not finite is reported first,
  // but before the threshold is resolved, because distances between the spaces need equal
  // dimensions.
  check_cross_columns(a_columns.size(), b_columns.size(), names);
  // Joins views of the columns of both series, a's first, without copying samples, so that one eps
  // is resolved for the pair.
  std::vector<std::span<const double>> both(a_columns.begin(), a_columns.end());
  both.insert(both.end(), b_columns.begin(), b_columns.end());
  plot.resolved = resolve_cross_request(both, plot.a, plot.b, request, threads, progress);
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
  // Named target_rate because it is the rate asked for, which can differ from the rate achieved in
  // the resolved threshold.
  if (request.threshold.mode == ThresholdMode::rate) {
    parameters.push_back({"target_rate", request.threshold.value});
  } else if (request.threshold.mode == ThresholdMode::corridor) {
    parameters.push_back({"eps_in", request.threshold.inner});
  } else if (request.threshold.mode == ThresholdMode::neighbours) {
    // K is held as a double, and the cast drops any fraction and is undefined for a negative
    // value, so the value must have passed threshold_value_problem before.
    parameters.push_back({"neighbours", static_cast<std::uint64_t>(request.threshold.value)});
  } else if (request.threshold.mode != ThresholdMode::fixed) {
    // Reached by eps_std, eps_max, eps_mean and local_rate: a factor of 0.2 in the first gives the
    // pair "eps_std", 0.2. A fixed eps adds nothing.
    parameters.push_back(
        {std::string(threshold_mode_name(request.threshold.mode)), request.threshold.value});
  }
  parameters.push_back({"theiler", std::uint64_t{request.theiler}});
  // Listed only when set, so a result without this parameter comes from columns used as given.
  if (request.normalize) parameters.push_back({"normalize", std::string("z-score")});
  return parameters;
}

}  // namespace rpcover
