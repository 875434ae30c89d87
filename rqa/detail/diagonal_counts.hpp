#pragma once

// The recurrence of each diagonal of a plot, gathered by distance from the main diagonal.

#include <cstdint>
#include <vector>

#include "rqa/detail/line_counts.hpp"
#include "rqa/detail/plot_sweep.hpp"

namespace rpcover::detail {

// Sets out.distance_recurrent and out.distance_cells for k = 0 .. max(rows, cols) - 1 from the
// recurrent cells of each diagonal index (`by_index`, see SweepCounts::diagonal_cells): both
// diagonals j - i = k and j - i = -k are pooled (a symmetric plot's diagonal counts twice for
// k > 0); the distances inside the Theiler window have no cells.
void count_distances(const std::vector<std::uint64_t>& by_index, const PlotShape& shape,
                     LineCounts& out);

}  // namespace rpcover::detail
