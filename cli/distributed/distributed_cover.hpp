#pragma once

// The logic-cover estimate spread over the ranks of a job by trials.

#include <optional>

#include "cli/distributed/mpi_context.hpp"
#include "cover/cover_estimate.hpp"
#include "phase/phase_space.hpp"
#include "phase/plot_request.hpp"
#include "phase/recurrence_rule.hpp"

namespace rpcover::cli {

// Returns cover_error(space, rule, options) on rank 0 and nothing elsewhere. Every rank makes
// the draws from the same seed (cheap, and the same everywhere) a batch at a time up to the end
// of its share, counts its consecutive run of trials with options.threads threads (see
// MpiContext::threads; count_cover_range), and rank 0 collects the counts in trial order and
// summarises them. A failure on any rank throws on
// every rank (see agree).
std::optional<CoverResult> distributed_cover(const MpiContext& context, const PhaseSpace& space,
                                             const RecurrenceRule& rule,
                                             const CoverOptions& options);

// Returns cover_error on the request's plot of fixed neighbours on `space` on rank 0 and nothing
// elsewhere: every rank searches the neighbours itself (the search is exact, so every rank has
// the same plot) and counts its share of the trials as above.
std::optional<CoverResult> distributed_cover(const MpiContext& context, const PlotRequest& request,
                                             const PhaseSpace& space, const CoverOptions& options);

}  // namespace rpcover::cli
