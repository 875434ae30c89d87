#pragma once

// A plot request on a series with missing samples (NaN): the vectors that read one are left out
// of the plot, and the threshold is resolved over what remains.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "phase/phase_space.hpp"
#include "phase/plot_request.hpp"
#include "phase/threshold.hpp"
#include "toolbox/progress.hpp"

namespace rpcover {

// The embedded space of a series with gaps: every vector, those reading a missing sample
// built from stand-ins (see filled_columns) and flagged in `excluded`.
struct GappedSpace {
  PhaseSpace space;
  std::vector<std::uint8_t> excluded;  // one flag per vector
  std::size_t missing_samples = 0;     // NaN samples over all columns
  std::size_t excluded_vectors = 0;    // flags set
};

// Returns the delay embedding of `columns` (NaN marking a missing sample) under the request;
// with normalize, each column's mean and deviation are those of its present samples. Throws
// std::invalid_argument as embed_request does (an infinite sample is still refused), and for a
// column without two distinct present samples when normalizing.
GappedSpace embed_gapped_request(std::span<const std::span<const double>> columns,
                                 const PlotRequest& request);

// Returns the request's threshold on the gapped space (see resolve_threshold_excluding): the
// rate and the distance scales over the cells of two kept vectors, the standard deviation over
// the present samples of `std_input` (normalized as the request says). Throws as
// resolve_request.
ResolvedThreshold resolve_gapped_request(std::span<const std::span<const double>> std_input,
                                         const GappedSpace& gapped, const PlotRequest& request,
                                         int threads, const ProgressCallback& progress = {});

}  // namespace rpcover
