/*
 * Finds the recurrence columns of a trial and counts its errors. Construction settles where
 * columns come from: a neighbour plot, the sorted order, the k-d tree, or the dense kernel when
 * none of these is set. A count then either packs the columns into bits or, when runs are enabled
 * and the inputs are few enough, works on run ends without writing bits. Methods are const and
 * write only to the caller's buffers, which lets count_trials share one source among workers.
 */
#include "cover/detail/trial_columns.hpp"

#include <algorithm>
#include <memory>

#include "toolbox/parallel.hpp"

namespace rpcover::detail {

TrialColumns::TrialColumns(const PhaseSpace& space, const RecurrenceRule& rule, TrialMethod method,
                           int threads)
    : space_(&space), size_(space.size), rule_(rule) {
  // Leaving both sorted_ and tree_ empty is what makes column() fall through to the dense kernel.
  if (method == TrialMethod::dense) return;
  // A corridor's column is two runs of the sorted order, not one, and not one set of the
  // tree's runs either: it takes the column kernel.
  if (!SortedColumns::applies(space) || is_corridor(rule)) {
    // Returning here keeps runs_ false as well, so count() goes through bits from the dense
    // kernel.
    if (!TreeColumns::applies(space, rule)) return;
    tree_.emplace(space, rule, threads);
    runs_ = method == TrialMethod::runs;
    // Rows past the last multiple of 8 are kept by position for the run counts: with 21 rows, 21 /
    // 8 * 8 is 16, so rows 16 to 20 are stored. A multiple of 8 leaves tail_ empty.
    for (std::size_t r = space.size / 8 * 8; r < space.size; ++r)
      tail_.push_back(tree_->position(r));
    return;
  }
  sorted_.emplace(space);
  runs_ = method == TrialMethod::runs;
  for (std::size_t r = space.size / 8 * 8; r < space.size; ++r)
    tail_.push_back(sorted_->position(r));
}

TrialColumns::TrialColumns(const NeighbourPlot& plot) : neighbours_(&plot), size_(plot.size) {}

void TrialColumns::column(int j, std::span<unsigned char> packed) const {
  // This test must come first, because a source built from a plot has a null space_.
  if (neighbours_) return neighbour_column(*neighbours_, static_cast<std::size_t>(j), packed);
  const std::size_t bytes = packed_column_bytes(size_);
  if (tree_) return tree_->column(static_cast<std::size_t>(j), packed);
  if (!sorted_) return recurrence_column(*space_, static_cast<std::size_t>(j), rule_, packed);
  // The loop below only sets bits, so whatever an earlier trial left in the reused buffer has to
  // be cleared first.
  std::fill(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(bytes), 0);
  for (std::uint32_t r : sorted_->rows(static_cast<std::size_t>(j), rule_)) {
    // Row 13, for example, lands in byte 1 as bit 5.
    packed[r / 8] = static_cast<unsigned char>(packed[r / 8] | (1u << (r % 8)));
  }
}

std::int64_t TrialColumns::count(std::span<const int> inputs, int target,
                                 TrialWorkspace& workspace) const {
  if (runs_ && inputs.size() <= kRunCountInputs) {
    if (tree_) return count_tree_runs(inputs, target, workspace);
    return run_error_count(*sorted_, size_, rule_, inputs, target, tail_);
  }
  return count_bits(inputs, target, workspace);
}

std::int64_t TrialColumns::count_bits(std::span<const int> inputs, int target,
                                      TrialWorkspace& workspace) const {
  if (std::find(inputs.begin(), inputs.end(), target) != inputs.end()) return 0;
  const std::size_t bytes = packed_column_bytes(size_);
  workspace.target.resize(bytes);
  column(target, workspace.target);
  // Every column is written whole, in place.
  workspace.inputs.reshape(inputs.size(), size_);
  for (std::size_t k = 0; k < inputs.size(); ++k) column(inputs[k], workspace.inputs.column(k));
  return packed_error_count(workspace.inputs, workspace.target.data(), workspace.count);
}

std::int64_t TrialColumns::count_tree_runs(std::span<const int> inputs, int target,
                                           TrialWorkspace& workspace) const {
  if (std::find(inputs.begin(), inputs.end(), target) != inputs.end()) return 0;
  workspace.ends.clear();
  // Each run adds two ends that carry the column's identity: input q has the mask 1 << q (input 2
  // gives 4), while the target has mask 0 and is known by its flag.
  const auto add = [&](int column, std::uint64_t bit, bool is_target) {
    tree_->runs(static_cast<std::size_t>(column), workspace.runs);
    for (const TreeRun& run : workspace.runs) {
      workspace.ends.push_back({run.first, bit, is_target});
      workspace.ends.push_back({run.last, bit, is_target});
    }
  };
  // The shift needs q below 64; count() admits no more than kRunCountInputs inputs to this path.
  for (std::size_t q = 0; q < inputs.size(); ++q) add(inputs[q], std::uint64_t{1} << q, false);
  add(target, 0, true);
  return ends_error_count(workspace.ends, size_, tail_);
}

void count_trials(const TrialColumns& source, std::span<CoverTrial> trials, int threads,
                  const ProgressCallback& progress) {
  std::vector<std::unique_ptr<TrialWorkspace>> workspaces(
      static_cast<std::size_t>(resolve_threads(threads)));
  parallel_for(
      trials.size(), threads,
      [&](std::size_t t, int worker) {
        // The slot belongs to one worker and is filled on its first trial, so no lock is needed
        // and idle workers allocate no buffers.
        auto& workspace = workspaces[static_cast<std::size_t>(worker)];
        if (!workspace) workspace = std::make_unique<TrialWorkspace>();
        trials[t].error_count = source.count(trials[t].inputs, trials[t].target, *workspace);
      },
      progress);
}

}  // namespace rpcover::detail
