#pragma once

// Argument checks and the sweep-to-measures step shared by the quantification entry points.

#include "phase/phase_space.hpp"
#include "rqa/detail/plot_sweep.hpp"
#include "rqa/rqa_measures.hpp"
#include "rqa/rqa_options.hpp"

namespace rpcover::detail {

// Throws std::invalid_argument naming "lmin", "vmin" or "threads" when out of range.
void check_options(const RqaOptions& options);

// Throws std::invalid_argument naming `name` for a space without vectors.
void check_space(const PhaseSpace& space, const char* name);

// Returns the measures of the whole plot of `shape` whose tiles `source` computes (one
// threshold), swept with the options' threads and progress.
RqaMeasures quantify(const PlotShape& shape, const TileSource& source, const RqaOptions& options);

}  // namespace rpcover::detail
