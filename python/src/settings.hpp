#pragma once

// The phase-space and threshold settings every call shares, the plot request they make and the
// phase spaces they give.

#include <cstddef>
#include <span>
#include <string>

#include "arrays.hpp"
#include "phase/plot_request.hpp"
#include "rqa/rqa_options.hpp"
#include "toolbox/progress.hpp"

namespace rpcover::python {

// The settings as the Python layer passes them (already type-checked there).
struct PhaseSettings {
  int dimension = 1;
  int delay = 1;
  std::string norm = "euclidean";
  std::string threshold_mode = "eps";  // "eps", "eps_std", "rate", "eps_max", "eps_mean", ...
  double threshold_value = 0;
  double threshold_inner = 0;  // the corridor's inner edge (mode "corridor")
  bool le = false;
  std::size_t theiler = 1;  // cells left out of every measure and of the rate of "rate"
  int threads = 0;
  bool normalize = false;  // z-score each column before embedding
};

// Returns the quantification's options: the settings' Theiler window and threads, the line
// minima and the progress.
RqaOptions rqa_options(const PhaseSettings& settings, std::size_t lmin, std::size_t vmin,
                       const ProgressCallback& progress);

// A phase space with its rule, the eps resolved from the threshold.
using PreparedSpace = RequestedPlot;

// Returns the plot request of `settings`. Throws std::invalid_argument (from the library) for
// an unknown norm or threshold mode.
PlotRequest request_of(const PhaseSettings& settings);

// Returns the delay embedding of `columns` and the rule of `settings` on it. `std_input` holds
// the columns the standard-deviation mode reads (the columns themselves, or those of both
// series of a cross plot). Throws std::invalid_argument (from the library) naming the bad
// parameter. Needs no GIL.
PreparedSpace prepare_space(const Columns& columns, const PhaseSettings& settings,
                            std::span<const std::span<const double>> std_input,
                            const ProgressCallback& progress);

}  // namespace rpcover::python
