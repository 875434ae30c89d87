#pragma once

// The unthresholded plot: the distances of every pair of vectors, as a dense matrix for a short
// series and as a grey picture, block by block, for any length.

#include <cstddef>
#include <vector>

#include "phase/phase_space.hpp"
#include "phase/plot_image.hpp"
#include "phase/recurrence_rule.hpp"
#include "toolbox/progress.hpp"

namespace rpcover {

// Returns the rows.size x cols.size distances d(i, j) of vector i of `rows` and vector j of
// `cols` in `norm`, row by row (entry i * cols.size + j): the distance itself, the square root
// of the squared sum for the Euclidean norm (compared_distance's sum, so a cell recurrent
// under eps is one whose squared distance passes eps * eps). Throws std::invalid_argument for
// spaces of different dimensions. Holds 8 bytes a cell: the caller bounds the size.
std::vector<double> distance_matrix(const PhaseSpace& rows, const PhaseSpace& cols, Norm norm,
                                    int threads);

// Returns the grey picture of the distances of `rows` (image columns, cell i) against `cols`
// (image rows, cell j; the same space for the plot of one series), laid out as
// cross_plot_image lays out a plot: cell (i, j) in image column i / block and image row
// height - 1 - j / block, blocks of ceil(max(rows.size, cols.size) / max_pixels) cells a side,
// a short plot scaled up by a whole factor. Each pixel is the mean distance m of its block's
// cells (one cell a pixel when the plot fits), on a linear scale: 255 * m / m_max rounded, black
// (0) for distance 0 and white (255) for the largest block mean m_max of the picture; all black
// when every distance is 0. A block's mean is summed in one order whatever the thread count.
// The distance matrix is never stored. Throws std::invalid_argument naming "size" for
// max_pixels 0, for an empty space and for spaces of different dimensions.
PlotImage distance_image(const PhaseSpace& rows, const PhaseSpace& cols, Norm norm,
                         std::size_t max_pixels, int threads,
                         const ProgressCallback& progress = {});

}  // namespace rpcover
