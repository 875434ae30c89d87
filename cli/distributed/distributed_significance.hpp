#pragma once

// The test of significance spread over the ranks of a job by surrogates.

#include <optional>
#include <span>

#include "cli/distributed/mpi_context.hpp"
#include "surrogates/significance.hpp"

namespace rpcover::cli {

// Returns test_significance(series, measure, options) on rank 0 and nothing elsewhere. Every
// rank prepares the same generator (surrogate k depends on the seed and k alone), measures a
// consecutive run of the surrogates with options.surrogate.threads threads (see
// MpiContext::threads), and rank 0 measures the data and collects the values in surrogate
// order, so the result is the one process's bit for bit. A failure on any rank throws on
// every rank (see agree).
std::optional<SignificanceResult> distributed_significance(const MpiContext& context,
                                                           std::span<const double> series,
                                                           const MeasureFunction& measure,
                                                           const SignificanceOptions& options);

}  // namespace rpcover::cli
