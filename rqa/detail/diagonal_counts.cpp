/*
 * Folds the recurrence counts of single diagonals into counts by distance from the main one, and
 * derives the cells at each distance from the plot's shape alone.
 */
#include "rqa/detail/diagonal_counts.hpp"

#include <algorithm>
#include <cstddef>

namespace rpcover::detail {

namespace {

// The cells of diagonal j - i = k (k >= 0) or i - j = k (`below`) of a rows x cols plot.
std::uint64_t diagonal_length(std::size_t rows, std::size_t cols, std::size_t k, bool below) {
  const std::size_t along = below ? rows : cols, across = below ? cols : rows;
  // With 5 rows and 3 columns, k = 3 below the main diagonal has min(3, 5 - 3) = 2 cells.
  return k < along ? std::min(across, along - k) : 0;
}

}  // namespace

void count_distances(const std::vector<std::uint64_t>& by_index, const PlotShape& shape,
                     LineCounts& out) {
  const std::size_t distances = std::max(shape.rows, shape.cols);
  out.distance_recurrent.assign(distances, 0);
  out.distance_cells.assign(distances, 0);
  const std::size_t offset = diagonal_offset(shape);
  for (std::size_t d = 0; d < by_index.size(); ++d) {
    const bool below = d < offset;
    // With offset 4, indexes 1 and 7 both land on k = 3.
    const std::size_t k = below ? offset - d : d - offset;
    out.distance_recurrent[k] += (shape.symmetric && k > 0 ? 2 : 1) * by_index[d];
  }
  for (std::size_t k = shape.theiler; k < distances; ++k) {
    // Distance 0 is a single diagonal, so it is added once.
    out.distance_cells[k] = diagonal_length(shape.rows, shape.cols, k, false) +
                            (k > 0 ? diagonal_length(shape.rows, shape.cols, k, true) : 0);
  }
}

}  // namespace rpcover::detail
