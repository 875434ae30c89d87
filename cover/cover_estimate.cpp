/*
 * Estimates the cover error by drawing random trials, each a set of input columns and a target
 * column of a recurrence plot, counting the errors of each trial and reducing the counts to a mean
 * and a standard error. Trials come from one seeded sequence, so a range of them can be counted
 * separately and still match the same trials of a full run. The counting itself goes through
 * detail::TrialColumns, built either from a phase space and a rule or from a ready neighbour plot.
 * Arguments are checked before any column is built or trial drawn. Callers that split the work
 * join the counts in trial order and pass them to summarize_counts.
 */
#include "cover/cover_estimate.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "cover/detail/partial_shuffle.hpp"
#include "cover/detail/trial_columns.hpp"
#include "recurrence/search.hpp"
#include "statistics/draw_engine.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover {

namespace {

// These limits keep the draws below well defined: column indices must fit an int, and neither way
// of drawing a target may be left with zero columns to choose from. That is why n = 1 is refused,
// and inputs = n when the target must not be an input.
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
  if (options.trials < 1 || options.trials > kMaxCoverTrials) {
    throw std::invalid_argument("trials must be between 1 and " + std::to_string(kMaxCoverTrials) +
                                ", not " + std::to_string(options.trials));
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

// A batch of trials holds at most this many input indices and this many trials.
constexpr std::size_t kBatchIndices = std::size_t{1} << 22;
constexpr std::size_t kBatchTrials = std::size_t{1} << 16;

// The draws of draw_cover_trials, made a few trials at a time.
class TrialDraws {
 public:
  // The engine and the shuffle carry state from trial to trial, so the draws depend on how many
  // came before. A given trial is reached only by drawing all earlier ones with the same n,
  // inputs, exclude_target and seed.
  TrialDraws(std::size_t n, const CoverOptions& options)
      : columns_(static_cast<std::uint32_t>(n)),
        inputs_(static_cast<std::uint32_t>(options.inputs)),
        exclude_target_(options.exclude_target),
        engine_(options.seed) {}

  // Fills `out` with the next out.size() trials, counts 0.
  void next(std::span<CoverTrial> out) {
    // The order of draws within a trial, inputs first and then the target, is part of what a seed
    // means; swapping them changes every result for that seed.
    for (CoverTrial& trial : out) {
      trial.inputs.resize(inputs_);
      shuffle_.shuffle(columns_, engine_, trial.inputs);
      // With exclude_target the target is taken from the shuffled positions after the first
      // inputs_, which hold the columns not used as inputs. Otherwise the draw is over n - 1
      // columns shifted up by one, so column 0 is not a target, and the target may also be one of
      // the inputs.
      trial.target = static_cast<int>(
          exclude_target_ ? shuffle_.at(inputs_ + draw_below(engine_, columns_ - inputs_))
                          : 1 + draw_below(engine_, columns_ - 1));
      trial.error_count = 0;
    }
  }

 private:
  std::uint32_t columns_;
  std::uint32_t inputs_;
  bool exclude_target_;
  DrawEngine engine_;
  detail::PartialShuffle shuffle_;
};

// Calls count_at twice for each trial, once for the mean and once for the spread, so it must
// return the same count both times. The mean divides by `trials`, the number of counts supplied,
// while result.trials reports the number asked for in the options.
template <typename CountAt>
CoverResult summarize(std::size_t n, std::size_t trials, CountAt count_at,
                      const CoverOptions& options) {
  CoverResult result;
  result.n = n;
  result.trials = options.trials;
  result.inputs = options.inputs;
  result.seed = options.seed;
  result.exclude_target = options.exclude_target;
  const double count = static_cast<double>(trials);
  std::int64_t sum = 0;
  // The sum is kept in integers, so it is exact and does not depend on the order of the trials.
  for (std::size_t t = 0; t < trials; ++t) sum += count_at(t);
  result.mean_error =
      trials == 0 ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(sum) / count;
  result.mean_error_over_n = result.mean_error / static_cast<double>(n);
  double squares = 0;
  for (std::size_t t = 0; t < trials; ++t) {
    const double d = static_cast<double>(count_at(t)) - result.mean_error;
    squares += d * d;
  }
  // The sample variance divided by the number of trials, under a root. Counts 2, 4, 6 have mean 4
  // and squares 8, so the result is sqrt(8 / 2 / 3), about 1.155. One trial has no spread to
  // estimate and gives NaN.
  result.standard_error = trials < 2 ? std::numeric_limits<double>::quiet_NaN()
                                     : std::sqrt(squares / (count - 1) / count);
  return result;
}

}  // namespace

std::vector<CoverTrial> draw_cover_trials(std::size_t n, const CoverOptions& options) {
  check_draws(n, options);
  std::vector<CoverTrial> trials(static_cast<std::size_t>(options.trials));
  TrialDraws(n, options).next(trials);
  return trials;
}

// A single trial is counted with the dense method however many inputs it has, using a workspace of
// its own.
std::int64_t cover_error_count(const PhaseSpace& space, const RecurrenceRule& rule,
                               std::span<const int> inputs, int target) {
  check_rule(rule);
  check_trial(space, inputs, target);
  detail::TrialWorkspace workspace;
  return detail::TrialColumns(space, rule, detail::TrialMethod::dense)
      .count(inputs, target, workspace);
}

// Writes the counts into the caller's trials, which may come from anywhere, so every index is
// checked before the first count. The columns of all trials together select the method: with 30
// inputs a trial needs 31 columns, so two trials (62) stay dense and three (93) use runs.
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
      columns >= kColumnsWorthSorting ? detail::TrialMethod::runs : detail::TrialMethod::dense,
      options.threads);
  detail::count_trials(source, trials, options.threads, options.progress);
}

namespace {

// Returns the counts of trials first .. last - 1 on the columns of `source`, a plot of `n`
// vectors (see count_cover_range).
std::vector<std::uint32_t> count_range(std::size_t n, const detail::TrialColumns& source,
                                       const CoverOptions& options, std::size_t first,
                                       std::size_t last, std::vector<CoverTrial>* kept) {
  const std::size_t per_trial = static_cast<std::size_t>(options.inputs) + 1;
  // With 30 inputs the trial limit holds and a batch is 65536 trials; with 1000 inputs the index
  // limit gives 4194304 / 1001 = 4190. The floor of 1 matters when one trial exceeds the index
  // limit, as an empty batch would never advance the loop.
  const std::size_t batch =
      std::max<std::size_t>(1, std::min(kBatchTrials, kBatchIndices / per_trial));
  TrialDraws draws(n, options);
  std::vector<CoverTrial> trials;
  std::vector<std::uint32_t> counts;
  counts.reserve(last - first);
  // Starts at trial 0 even when `first` is later, because the random sequence cannot be entered
  // midway. Trials before `first` cost their draws but are not counted.
  for (std::size_t begin = 0; begin < last; begin += trials.size()) {
    trials.resize(std::min(batch, last - begin));
    draws.next(trials);
    if (begin + trials.size() <= first) continue;
    // The part of this batch at or after `first`.
    const std::size_t skip = first > begin ? first - begin : 0;
    const std::span<CoverTrial> run = std::span(trials).subspan(skip);
    ProgressCallback progress;
    if (options.progress) {
      // count_trials reports progress within one batch. Adding the trials finished in earlier
      // batches, captured by value before this batch starts, makes the caller see one count over
      // the whole range.
      const std::uint64_t done = counts.size(), total = last - first;
      progress = [&, done, total](std::uint64_t d, std::uint64_t) {
        return options.progress(done + d, total);
      };
    }
    detail::count_trials(source, run, options.threads, progress);
    for (const CoverTrial& trial : run)
      counts.push_back(static_cast<std::uint32_t>(trial.error_count));
    // Copied after counting, so the kept trials carry their error counts. They are appended, and
    // whatever `kept` already held stays in front.
    if (kept != nullptr) kept->insert(kept->end(), run.begin(), run.end());
  }
  return counts;
}

// Throws std::invalid_argument unless first .. last is a range of the options' trials.
void check_range(const CoverOptions& options, std::size_t first, std::size_t last) {
  const auto all = static_cast<std::size_t>(options.trials);
  if (first > last || last > all) {
    throw std::invalid_argument("trials " + std::to_string(first) + " .. " + std::to_string(last) +
                                " are not a range of the " + std::to_string(all) + " trials");
  }
}

}  // namespace

std::vector<std::uint32_t> count_cover_range(const PhaseSpace& space, const RecurrenceRule& rule,
                                             const CoverOptions& options, std::size_t first,
                                             std::size_t last, std::vector<CoverTrial>* kept) {
  check_rule(rule);
  // Must come before check_range, which converts options.trials to an unsigned type: a negative
  // number would turn into a huge limit there.
  check_draws(space.size, options);
  check_range(options, first, last);
  const std::size_t per_trial = static_cast<std::size_t>(options.inputs) + 1;
  const detail::TrialColumns source(space, rule,
                                    (last - first) * per_trial >= kColumnsWorthSorting
                                        ? detail::TrialMethod::runs
                                        : detail::TrialMethod::dense,
                                    options.threads);
  return count_range(space.size, source, options, first, last, kept);
}

// Takes no rule, since the plot already holds its neighbours, and so has no choice of method to
// make from the number of columns.
std::vector<std::uint32_t> count_cover_range(const NeighbourPlot& plot, const CoverOptions& options,
                                             std::size_t first, std::size_t last,
                                             std::vector<CoverTrial>* kept) {
  check_draws(plot.size, options);
  check_range(options, first, last);
  return count_range(plot.size, detail::TrialColumns(plot), options, first, last, kept);
}

CoverResult summarize_counts(std::size_t n, std::span<const std::uint32_t> counts,
                             const CoverOptions& options) {
  return summarize(
      n, counts.size(), [&](std::size_t t) { return std::int64_t{counts[t]}; }, options);
}

CoverResult summarize_cover(std::size_t n, std::span<const CoverTrial> trials,
                            const CoverOptions& options) {
  CoverResult result = summarize(
      n, trials.size(), [&](std::size_t t) { return trials[t].error_count; }, options);
  if (options.details) result.details.assign(trials.begin(), trials.end());
  return result;
}

// Counts the full range 0 .. trials in one call. The trials themselves are kept only when details
// are asked for; otherwise just one 32-bit count a trial is stored and result.details stays empty.
CoverResult cover_error(const PhaseSpace& space, const RecurrenceRule& rule,
                        const CoverOptions& options) {
  std::vector<CoverTrial> kept;
  const std::vector<std::uint32_t> counts =
      count_cover_range(space, rule, options, 0, static_cast<std::size_t>(options.trials),
                        options.details ? &kept : nullptr);
  CoverResult result = summarize_counts(space.size, counts, options);
  result.details = std::move(kept);
  return result;
}

CoverResult cover_error(const NeighbourPlot& plot, const CoverOptions& options) {
  std::vector<CoverTrial> kept;
  const std::vector<std::uint32_t> counts =
      count_cover_range(plot, options, 0, static_cast<std::size_t>(options.trials),
                        options.details ? &kept : nullptr);
  CoverResult result = summarize_counts(plot.size, counts, options);
  result.details = std::move(kept);
  return result;
}

// Lays the trial out as a matrix with one row per vector and one column per input, in the order
// given, with the target as the last column, and hands it to search_ex.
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
      // Rows are packed eight to a byte, lowest bit first: row 10 is bit 2 of byte 1.
      matrix(static_cast<Eigen::Index>(i), at) = ((packed[i / 8] >> (i % 8)) & 1) != 0;
    }
  };
  std::vector<int> labels(inputs.size());
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    put(inputs[k], static_cast<Eigen::Index>(k));
    // The labels are column positions in the small matrix, not vector indices; inputs[k] leads
    // back from label k to the vector.
    labels[k] = static_cast<int>(k);
  }
  put(target, static_cast<Eigen::Index>(inputs.size()));
  return search_ex(matrix, labels, static_cast<int>(inputs.size()));
}

}  // namespace rpcover
