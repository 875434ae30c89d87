#pragma once

// The picture of a recurrence plot, computed block by block from the phase space.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "phase/neighbour_plot.hpp"
#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "toolbox/progress.hpp"

namespace rpcover {

// A grey-level picture: 0 black (the densest block) to 255 white (no recurrent cell).
struct PlotImage {
  std::size_t pixels = 0;          // width (and the height of a square picture)
  std::size_t block = 1;           // cells per pixel along each side
  std::size_t cell = 1;            // pixels per cell along each side (a short series scaled up)
  std::vector<std::uint8_t> grey;  // height * pixels values, image row by image row from the top
  std::size_t height = 0;          // equal to pixels but for a cross plot of two lengths
};

// Returns the picture of the recurrence plot of `space` under `rule`, in the orientation of
// save_rec_png: cell (i, j) lies in image column i / block and image row
// pixels - 1 - j / block. A plot of at most `max_pixels` vectors gets one pixel a cell (black
// recurrent, white not); a larger one is drawn in square blocks of ceil(n / max_pixels) cells
// a side (blocks at the right and top edge may be smaller), each pixel grey by the share s of
// recurrent cells in its block: 255 * (1 - sqrt(s / s_max)) rounded, white for none, black for
// the densest block of the picture (s_max); one pixel a cell is black and white. A plot of fewer
// vectors than max_pixels is scaled up to it: each cell a square of floor(max_pixels / n) pixels
// a side (cell), so the picture is n * cell <= max_pixels pixels and stays sharp (nearest
// neighbour at a whole factor). The N x N plot is never stored. Throws std::invalid_argument naming
// "size" for max_pixels 0.
PlotImage plot_image(const PhaseSpace& space, const RecurrenceRule& rule, std::size_t max_pixels,
                     int threads, const ProgressCallback& progress = {});

// The grey of a cell left out with its vector, where each cell has its own pixels.
inline constexpr std::uint8_t kExcludedGrey = 192;

// Returns the picture of the recurrence plot of `space` with every cell (i, j) of an excluded
// vector (excluded[i] or excluded[j] set) left out, drawn as plot_image draws but for those
// cells: at one pixel a cell they are light grey (kExcludedGrey), between the black recurrent
// and the white cells; in a picture of blocks each block's share counts its kept cells alone,
// and a block without a kept cell is white. Throws as plot_image, and naming "excluded" when it
// holds another number of flags than vectors.
PlotImage plot_image_excluding(const PhaseSpace& space, std::span<const std::uint8_t> excluded,
                               const RecurrenceRule& rule, std::size_t max_pixels, int threads,
                               const ProgressCallback& progress = {});

// Returns the picture of the cross plot of `a` (image columns, cell i) against `b` (image
// rows, cell j) under `rule`, drawn as plot_image draws: the block is ceil(max(a.size,
// b.size) / max_pixels) cells a side, the picture ceil(a.size / block) pixels wide and
// ceil(b.size / block) high. A plot whose longer side is under max_pixels is scaled up as
// plot_image scales it, by one factor floor(max_pixels / longer side) on both sides. Throws
// std::invalid_argument naming "size" for max_pixels 0, and for spaces of different dimensions.
PlotImage cross_plot_image(const PhaseSpace& a, const PhaseSpace& b, const RecurrenceRule& rule,
                           std::size_t max_pixels, int threads,
                           const ProgressCallback& progress = {});

// Returns the picture of the joint plot: a cell is recurrent when it is in the recurrence plot
// of `a` under rule_a and in that of `b` under rule_b (as many vectors each), drawn as
// plot_image draws. Throws as cross_plot_image, and for spaces of different sizes.
PlotImage joint_plot_image(const PhaseSpace& a, const RecurrenceRule& rule_a, const PhaseSpace& b,
                           const RecurrenceRule& rule_b, std::size_t max_pixels, int threads,
                           const ProgressCallback& progress = {});

// Returns the picture of the plot of fixed neighbours, drawn as plot_image draws: cell (i, j)
// black (or counted in its block) when i is among the neighbours of column j; the cells of the
// Theiler window the neighbours were searched outside are white. Throws std::invalid_argument
// naming "size" for max_pixels 0.
PlotImage neighbour_plot_image(const NeighbourPlot& plot, std::size_t max_pixels, int threads,
                               const ProgressCallback& progress = {});

}  // namespace rpcover
