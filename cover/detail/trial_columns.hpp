#pragma once

// The columns of one cover trial, computed from the phase space into the count kernel's layout,
// and their count.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "cover/cover_estimate.hpp"
#include "cover/detail/run_count.hpp"
#include "cover/detail/tree_columns.hpp"
#include "phase/column_kernel.hpp"
#include "phase/neighbour_plot.hpp"
#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "recurrence/error_count.hpp"
#include "toolbox/progress.hpp"

namespace rpcover::detail {

// The buffers of one worker: O(N * (k + 1)) bits, reused from trial to trial.
struct TrialWorkspace {
  PackedInputs inputs;
  std::vector<unsigned char> target;  // packed
  ErrorCountWorkspace count;
  std::vector<TreeRun> runs;  // one column's, in the tree's order
  std::vector<RunEnd> ends;   // of all the trial's columns
};

// How a trial's columns are found: cell by cell (dense kernel), as bits set from the runs of the
// sorted order, or as the runs alone (run_error_count, no bits; up to kRunCountInputs inputs).
// On several coordinates both sorted methods take the columns from the k-d tree, runs as the
// tree's runs alone (ends_error_count).
enum class TrialMethod { dense, sorted_bits, runs };

// Computes and counts trials on one phase space and rule. Read-only once built, so workers with
// workspaces of their own share it.
class TrialColumns {
 public:
  // Uses `method` where the space allows it: the sorted methods need a space SortedColumns
  // applies to (otherwise they take the columns from a k-d tree where TreeColumns applies, and
  // dense otherwise), runs also a trial of at most kRunCountInputs inputs (otherwise
  // bits set from the runs). The tree is built on `threads` workers (0: all cores). The space
  // must outlive this object.
  TrialColumns(const PhaseSpace& space, const RecurrenceRule& rule, TrialMethod method,
               int threads = 1);

  // Takes the columns from a plot of fixed neighbours, as bits (the plot must outlive this
  // object).
  explicit TrialColumns(const NeighbourPlot& plot);

  // Returns the error count of the trial, equal to search_error_count on the full plot (0 for a
  // target among the inputs). Indices are not checked.
  std::int64_t count(std::span<const int> inputs, int target, TrialWorkspace& workspace) const;

  // Writes column j, packed (packed_column_bytes(N) bytes).
  void column(int j, std::span<unsigned char> packed) const;

 private:
  std::int64_t count_bits(std::span<const int> inputs, int target, TrialWorkspace& workspace) const;
  std::int64_t count_tree_runs(std::span<const int> inputs, int target,
                               TrialWorkspace& workspace) const;

  const PhaseSpace* space_ = nullptr;
  const NeighbourPlot* neighbours_ = nullptr;
  std::size_t size_ = 0;  // the plot's rows
  RecurrenceRule rule_;
  bool runs_ = false;
  std::optional<SortedColumns> sorted_;
  std::optional<TreeColumns> tree_;  // several coordinates: the columns as radius queries
  std::vector<std::size_t> tail_;    // sorted or tree positions of the rows past the packed ones
};

// Counts `trials` on `threads` workers (0: all cores), each with a workspace of its own, and
// stores their error counts; progress and cancelling as in parallel_for.
void count_trials(const TrialColumns& source, std::span<CoverTrial> trials, int threads,
                  const ProgressCallback& progress);

}  // namespace rpcover::detail
