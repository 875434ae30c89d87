#include "cover/cover_estimate.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "cover/detail/partial_shuffle.hpp"
#include "cover/detail/trial_columns.hpp"
#include "recurrence/search.hpp"
#include "statistics/draw_engine.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover {

namespace {

void check_draws(std::size_t n, const CoverOptions& options) {
  if (n < 2 || n > static_cast<std::size_t>(INT_MAX)) {
    throw std::invalid_argument("n must be between 2 and " + std::to_string(INT_MAX) +
                                " vectors, not " + std::to_string(n));
  }
  if (options.inputs < 0 || static_cast<std::size_t>(options.inputs) > n) {
    throw std::invalid_argument("inputs must be between 0 and the " + std::to_string(n) +
                                " vectors, not " + std::to_string(options.inputs));
  }
  if (options.exclude_target && static_cast<std::size_t>(options.inputs) == n) {
    throw std::invalid_argument("inputs must be below the " + std::to_string(n) +
                                " vectors when the target is drawn from the other columns");
  }
  if (options.trials < 1) {
    throw std::invalid_argument("trials must be 1 or more, not " + std::to_string(options.trials));
  }
}

void check_index(int index, std::size_t n, const char* name) {
  if (index < 0 || static_cast<std::size_t>(index) >= n) {
    throw std::invalid_argument(std::string(name) + " must be a vector index below " +
                                std::to_string(n) + ", not " + std::to_string(index));
  }
}

void check_trial(const PhaseSpace& space, std::span<const int> inputs, int target) {
  for (int k : inputs) check_index(k, space.size, "inputs");
  check_index(target, space.size, "target");
}

// Sorting a one-dimensional space pays off once a call computes this many columns.
constexpr std::size_t kColumnsWorthSorting = 64;

}  // namespace

std::vector<CoverTrial> draw_cover_trials(std::size_t n, const CoverOptions& options) {
  check_draws(n, options);
  const auto c = static_cast<std::uint32_t>(n);
  const auto k = static_cast<std::uint32_t>(options.inputs);
  std::vector<CoverTrial> trials(static_cast<std::size_t>(options.trials));
  DrawEngine engine(options.seed);
  detail::PartialShuffle shuffle;
  for (CoverTrial& trial : trials) {
    trial.inputs.resize(k);
    shuffle.shuffle(c, engine, trial.inputs);
    trial.target =
        static_cast<int>(options.exclude_target ? shuffle.at(k + draw_below(engine, c - k))
                                                : 1 + draw_below(engine, c - 1));
  }
  return trials;
}

std::int64_t cover_error_count(const PhaseSpace& space, const RecurrenceRule& rule,
                               std::span<const int> inputs, int target) {
  check_rule(rule);
  check_trial(space, inputs, target);
  detail::TrialWorkspace workspace;
  return detail::TrialColumns(space, rule, detail::TrialMethod::dense)
      .count(inputs, target, workspace);
}

void count_cover_trials(const PhaseSpace& space, const RecurrenceRule& rule,
                        std::span<CoverTrial> trials, const CoverOptions& options) {
  check_rule(rule);
  std::size_t columns = 0;
  for (const CoverTrial& trial : trials) {
    check_trial(space, trial.inputs, trial.target);
    columns += trial.inputs.size() + 1;
  }
  const detail::TrialColumns source(
      space, rule,
      columns >= kColumnsWorthSorting ? detail::TrialMethod::runs : detail::TrialMethod::dense);
  detail::count_trials(source, trials, options.threads, options.progress);
}

CoverResult summarize_cover(std::size_t n, std::span<const CoverTrial> trials,
                            const CoverOptions& options) {
  CoverResult result;
  result.n = n;
  result.trials = options.trials;
  result.inputs = options.inputs;
  result.seed = options.seed;
  result.exclude_target = options.exclude_target;
  const double count = static_cast<double>(trials.size());
  std::int64_t sum = 0;
  for (const CoverTrial& trial : trials) sum += trial.error_count;
  result.mean_error =
      trials.empty() ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(sum) / count;
  result.mean_error_over_n = result.mean_error / static_cast<double>(n);
  double squares = 0;
  for (const CoverTrial& trial : trials) {
    const double d = static_cast<double>(trial.error_count) - result.mean_error;
    squares += d * d;
  }
  result.standard_error = trials.size() < 2 ? std::numeric_limits<double>::quiet_NaN()
                                            : std::sqrt(squares / (count - 1) / count);
  if (options.details) result.details.assign(trials.begin(), trials.end());
  return result;
}

CoverResult cover_error(const PhaseSpace& space, const RecurrenceRule& rule,
                        const CoverOptions& options) {
  check_rule(rule);
  check_draws(space.size, options);
  std::vector<CoverTrial> trials = draw_cover_trials(space.size, options);
  count_cover_trials(space, rule, trials, options);
  return summarize_cover(space.size, trials, options);
}

Tokusin cover_record(const PhaseSpace& space, const RecurrenceRule& rule,
                     std::span<const int> inputs, int target) {
  check_rule(rule);
  check_trial(space, inputs, target);
  const detail::TrialColumns source(space, rule, detail::TrialMethod::dense);
  const auto rows = static_cast<Eigen::Index>(space.size);
  RecurrenceMatrix matrix(rows, static_cast<Eigen::Index>(inputs.size() + 1));
  std::vector<unsigned char> packed(packed_column_bytes(space.size));
  auto put = [&](int column, Eigen::Index at) {
    source.column(column, packed);
    for (std::size_t i = 0; i < space.size; ++i) {
      matrix(static_cast<Eigen::Index>(i), at) = ((packed[i / 8] >> (i % 8)) & 1) != 0;
    }
  };
  std::vector<int> labels(inputs.size());
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    put(inputs[k], static_cast<Eigen::Index>(k));
    labels[k] = static_cast<int>(k);
  }
  put(target, static_cast<Eigen::Index>(inputs.size()));
  return search_ex(matrix, labels, static_cast<int>(inputs.size()));
}

}  // namespace rpcover
