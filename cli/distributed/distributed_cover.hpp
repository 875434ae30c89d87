#pragma once

// The logic-cover estimate spread over the ranks of a job by trials.

#include <optional>

#include "cli/distributed/mpi_context.hpp"
#include "cover/cover_estimate.hpp"
#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"

namespace rpcover::cli {

// Returns cover_error(space, rule, options) on rank 0 and nothing elsewhere. Every rank draws
// all trials from the same seed (the draws are cheap and come out the same everywhere), counts
// a consecutive run of them with options.threads threads (see MpiContext::threads), and rank 0
// collects the counts in trial order and summarises them. A failure on any rank throws on
// every rank (see agree).
std::optional<CoverResult> distributed_cover(const MpiContext& context, const PhaseSpace& space,
                                             const RecurrenceRule& rule,
                                             const CoverOptions& options);

}  // namespace rpcover::cli
