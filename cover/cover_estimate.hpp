#pragma once

// The logic-cover error of a recurrence plot, estimated over random trials on columns computed
// from the phase space when needed: the N x N plot is never formed.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "phase/neighbour_plot.hpp"
#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "recurrence/tokusin.hpp"
#include "toolbox/progress.hpp"

namespace rpcover {

// The seed every estimate uses unless told otherwise.
inline constexpr std::uint64_t kDefaultCoverSeed = 20261224;

// The most trials an estimate takes: the standard error needs every trial's count, kept as
// 4 bytes per trial (512 MiB at this bound).
inline constexpr int kMaxCoverTrials = 1 << 27;

struct CoverOptions {
  int inputs = 30;   // k input columns per trial (0 <= k <= N)
  int trials = 400;  // T >= 1
  std::uint64_t seed = kDefaultCoverSeed;
  bool exclude_target = false;  // draw the target from the columns that are not inputs
  bool details = false;         // keep every trial's inputs, target and count
  int threads = 0;              // 0: all cores
  ProgressCallback progress;
};

// The columns of one trial and, once counted, its error count.
struct CoverTrial {
  std::vector<int> inputs;
  int target = 0;
  std::int64_t error_count = 0;
};

struct CoverResult {
  std::size_t n = 0;             // vectors (columns and rows of the plot)
  double mean_error = 0;         // mean error count over the trials
  double mean_error_over_n = 0;  // mean_error / n
  double standard_error = 0;     // standard error of the mean over the trials
  int trials = 0;
  int inputs = 0;
  std::uint64_t seed = 0;
  bool exclude_target = false;
  std::vector<CoverTrial> details;  // every trial, when options.details
};

// Returns the trials of an estimate on `n` columns (C = n), drawn in trial order from one
// DrawEngine (statistics/draw_engine.hpp) seeded with options.seed, counts left at 0. Each trial's
// inputs are the first k entries of a uniform random permutation of the C columns: the first k
// steps of a Fisher-Yates shuffle of a fresh identity 0, 1, ..., C - 1, step i = 0 .. k - 1
// taking j = i + draw_below(engine, C - i) and swapping positions i and j; the inputs are
// positions 0 .. k - 1 in order (k draws, O(k) time, whatever C). The target is then
// 1 + draw_below(engine, C - 1), uniform on 1 .. C - 1 and possibly an input (as error_rate
// draws it); with options.exclude_target it is the entry at position k + draw_below(engine,
// C - k) of the same shuffle, uniform on the C - k columns that are not inputs (column 0 among
// them). The next trial starts from a fresh identity and the next engine output. (error_rate
// shuffles one kept order of all C columns before every trial; the inputs here have the same
// distribution, since a uniform permutation shuffled again is again uniform, but cost k draws
// instead of C - 1.) Throws std::invalid_argument naming the parameter for C < 2 or
// C > 2^31 - 1 ("n"), k < 0 or k > C ("inputs"), k = C with exclude_target ("inputs": no column
// is left for the target) and trials < 1 or above kMaxCoverTrials ("trials").
std::vector<CoverTrial> draw_cover_trials(std::size_t n, const CoverOptions& options);

// Returns the error counts of trials first .. last - 1 of the estimate (the draws of
// draw_cover_trials, n = space.size), drawn and counted a batch at a time on options.threads
// workers: the draws of the trials before `first` are made and dropped. Memory: the batch in
// flight (at most 2^22 input indices or 2^16 trials) and 4 bytes per count. When `kept` is
// given, the counted trials are appended to it. Progress reports (trials counted, last - first).
// Throws as draw_cover_trials and count_cover_trials do, and std::invalid_argument for
// first > last or last > options.trials.
std::vector<std::uint32_t> count_cover_range(const PhaseSpace& space, const RecurrenceRule& rule,
                                             const CoverOptions& options, std::size_t first,
                                             std::size_t last,
                                             std::vector<CoverTrial>* kept = nullptr);

// Returns the error count of one trial: the packed rows (the first 8 * (N / 8)) that are false
// in the target column but share their input pattern with a true target row, i.e. where the
// cover of the target by the inputs' product terms differs from it. It equals search_error_count
// (and search_ex) on the full plot; a target among the inputs gives 0, fewer than 8 vectors 0.
// Only the k + 1 columns are computed. Throws std::invalid_argument naming "eps" for a rule
// check_rule refuses and "inputs" or "target" for an index outside 0 .. N - 1.
std::int64_t cover_error_count(const PhaseSpace& space, const RecurrenceRule& rule,
                               std::span<const int> inputs, int target);

// Counts the given trials on options.threads workers and fills in their error counts; the counts
// do not depend on the number of threads. options.progress is called after each trial with
// (trials counted, trials) and may cancel (Cancelled is thrown; counts already made stay). When
// the trials hold 64 columns or more, a one-dimensional space without NaN is sorted once
// (a radix sort, O(N), 20 bytes per vector) and every column is a run of the sorted order: a trial
// of up to 64 inputs counts from the ends of its runs alone, O(k log N) and no bits; a trial of
// more inputs sets its columns' bits from the runs. Otherwise each column takes O(N * m) from the
// dense kernel. Memory of the bit methods: per worker O(N * (k + 1)) bits. Throws as
// cover_error_count for a bad rule or index.
void count_cover_trials(const PhaseSpace& space, const RecurrenceRule& rule,
                        std::span<CoverTrial> trials, const CoverOptions& options);

// Returns the summary of trials from their error counts, in trial order (as summarize_cover).
CoverResult summarize_counts(std::size_t n, std::span<const std::uint32_t> counts,
                             const CoverOptions& options);

// Returns the summary of counted trials: the mean count, the mean / n, and the standard error
// of the mean, the sample standard deviation (divisor T - 1) over sqrt(T), which is NaN for a
// single trial. trials, inputs, seed and exclude_target are copied from options (trials as the
// number given); details holds the trials when options.details. No trials give NaN means.
CoverResult summarize_cover(std::size_t n, std::span<const CoverTrial> trials,
                            const CoverOptions& options);

// Returns the estimate on the plot of `space` under `rule`: count_cover_range over every trial,
// then summarized; every trial is kept only with options.details. Throws as those do.
CoverResult cover_error(const PhaseSpace& space, const RecurrenceRule& rule,
                        const CoverOptions& options = {});

// Returns the counts of count_cover_range on the plot of fixed neighbours (n = plot.size): the
// same draws, each column the plot's K neighbours of its vector (its window's cells not
// recurrent, see NeighbourPlot). Throws as count_cover_range for the trials and the range.
std::vector<std::uint32_t> count_cover_range(const NeighbourPlot& plot, const CoverOptions& options,
                                             std::size_t first, std::size_t last,
                                             std::vector<CoverTrial>* kept = nullptr);

// Returns the estimate on the plot of fixed neighbours, as cover_error does on a plot of eps.
CoverResult cover_error(const NeighbourPlot& plot, const CoverOptions& options = {});

// Returns the full search record (terms as text) of one trial: search_ex on the k + 1 columns
// of the trial, so every field equals search_ex on the full plot with the same inputs and
// target. Builds an N x (k + 1) matrix of those columns only. Throws as cover_error_count.
Tokusin cover_record(const PhaseSpace& space, const RecurrenceRule& rule,
                     std::span<const int> inputs, int target);

}  // namespace rpcover
