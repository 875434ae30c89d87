#pragma once

// The two sweeps of a plot some of whose vectors are left out, and the measures taken from
// them: once with the excluded cells cleared, once with them set.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "rqa/detail/line_counts.hpp"
#include "rqa/detail/plot_sweep.hpp"
#include "rqa/rqa_measures.hpp"
#include "rqa/rqa_options.hpp"
#include "toolbox/progress.hpp"

namespace rpcover::detail {

// The counts of a range of strips swept with the excluded cells cleared and with them set.
struct ExcludedSweeps {
  SweepCounts cleared, set;
};

// Returns the number of flags set in `excluded`; throws std::invalid_argument naming
// "excluded" when it holds another number of flags than `vectors`.
std::size_t count_excluded(std::span<const std::uint8_t> excluded, std::size_t vectors);

// Returns the two sweeps of strips [begin, end) of the symmetric plot of `tiles` (one
// threshold) with the cells of the vectors flagged in `excluded` (packed, see packed_flags)
// cleared and set, on `threads` threads. `progress` sees both as one bar, the cleared sweep
// on its first half.
ExcludedSweeps sweep_excluding(const PlotShape& shape, const TileSource& tiles,
                               const std::vector<std::uint64_t>& excluded, std::size_t begin,
                               std::size_t end, int threads, const ProgressCallback& progress);

// Returns the measures of the finished counts of the two sweeps of every strip: the cleared
// plot's recurrent cells and lines, the set plot's white lines, and as denominators the cells
// that are not excluded (the set plot differs from the cleared one in exactly those cells).
// measures.excluded is `excluded_vectors`.
RqaMeasures measures_excluding(const LineCounts& cleared, const LineCounts& set,
                               const PlotShape& shape, const RqaOptions& options,
                               std::size_t excluded_vectors);

}  // namespace rpcover::detail
