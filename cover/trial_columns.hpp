#pragma once

// The columns of one cover trial, computed from the phase space into the count kernel's layout,
// and their count.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "phase/column_kernel.hpp"
#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "recurrence/error_count.hpp"

namespace rpcover::detail {

// The buffers of one worker: O(N * (k + 1)) bits, reused from trial to trial.
struct TrialWorkspace {
  InterleavedColumns inputs;
  std::vector<unsigned char> target;  // packed
  std::vector<unsigned char> column;  // packed, for the dense kernel
  ErrorCountWorkspace count;
};

// Computes and counts trials on one phase space and rule. Read-only once built, so workers with
// workspaces of their own share it.
class TrialColumns {
 public:
  // With `sort` and a space SortedColumns applies to, columns come from the sorted vectors;
  // otherwise from the dense column kernel. The space must outlive this object.
  TrialColumns(const PhaseSpace& space, const RecurrenceRule& rule, bool sort);

  // Returns the error count of the trial, equal to search_error_count on the full plot (0 for a
  // target among the inputs). Indices are not checked.
  std::int64_t count(std::span<const int> inputs, int target, TrialWorkspace& workspace) const;

  // Writes column j, packed (packed_column_bytes(N) bytes).
  void column(int j, std::span<unsigned char> packed) const;

 private:
  const PhaseSpace& space_;
  RecurrenceRule rule_;
  std::optional<SortedColumns> sorted_;
};

}  // namespace rpcover::detail
