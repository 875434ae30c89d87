#pragma once

// The logic-cover error of a recurrence plot, estimated over random trials on columns computed
// from the phase space when needed: the N x N plot is never formed.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "recurrence/tokusin.hpp"
#include "toolbox/progress.hpp"

namespace rpcover {

// The seed every estimate uses unless told otherwise.
inline constexpr std::uint64_t kDefaultCoverSeed = 20261224;

struct CoverOptions {
  int inputs = 30;                       // k input columns per trial (0 <= k <= N)
  int trials = 400;                      // T >= 1
  std::uint64_t seed = kDefaultCoverSeed;
  bool exclude_target = false;           // draw the target from the columns that are not inputs
  bool details = false;                  // keep every trial's inputs, target and count
  int threads = 0;                       // 0: all cores
  ProgressCallback progress;
};

// The columns of one trial and, once counted, its error count.
struct CoverTrial {
  std::vector<int> inputs;
  int target = 0;
  std::int64_t error_count = 0;
};

struct CoverResult {
  std::size_t n = 0;               // vectors (columns and rows of the plot)
  double mean_error = 0;           // mean error count over the trials
  double mean_error_over_n = 0;    // mean_error / n
  double standard_error = 0;       // standard error of the mean over the trials
  int trials = 0;
  int inputs = 0;
  std::uint64_t seed = 0;
  bool exclude_target = false;
  std::vector<CoverTrial> details;  // every trial, when options.details
};

// Returns the trials of an estimate on `n` columns, drawn in trial order from the seeded
// engine (counts left at 0).
std::vector<CoverTrial> draw_cover_trials(std::size_t n, const CoverOptions& options);

// Returns the error count of one trial: the packed rows (the first 8 * (n / 8)) where the
// cover of the target column by the inputs' product terms differs from the target, equal to
// search_error_count on the full plot.
std::int64_t cover_error_count(const PhaseSpace& space, const RecurrenceRule& rule,
                               std::span<const int> inputs, int target);

// Counts the given trials (in parallel) and fills in their error counts.
void count_cover_trials(const PhaseSpace& space, const RecurrenceRule& rule,
                        std::span<CoverTrial> trials, const CoverOptions& options);

// Returns the summary of counted trials.
CoverResult summarize_cover(std::size_t n, std::span<const CoverTrial> trials,
                            const CoverOptions& options);

// Returns the estimate: draws, counts and summarizes.
CoverResult cover_error(const PhaseSpace& space, const RecurrenceRule& rule,
                        const CoverOptions& options = {});

// Returns the full search record (terms as text) of one trial on the same columns.
Tokusin cover_record(const PhaseSpace& space, const RecurrenceRule& rule,
                     std::span<const int> inputs, int target);

}  // namespace rpcover
