#pragma once

// The recurrence measures of one plot, and the windowed table, spread over the ranks of a job.
// Every rank holds the same phase space and settings; the result appears on rank 0 only and
// equals, bit for bit, the single-process call for every number of ranks and threads.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "cli/distributed/mpi_context.hpp"
#include "cli/distributed/work_split.hpp"
#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "rqa/rqa_measures.hpp"
#include "rqa/rqa_options.hpp"
#include "rqa/windowed.hpp"

namespace rpcover::cli {

// Returns the share of the plot's work units of every rank: consecutive ranges in rank
// order, balanced by the cells they hold (the triangle's rows differ in length).
std::vector<UnitRange> rqa_shares(std::size_t n, int ranks, const RqaOptions& options);

// Returns rqa(space, rule, options) on rank 0 and nothing elsewhere. Each rank counts its
// share of the work units with options.threads threads (see MpiContext::threads); the partial
// counts are joined in rank order along a binary tree, so lines crossing a share's edge are
// joined exactly. A failure on any rank throws on every rank (see agree).
std::optional<RqaMeasures> distributed_rqa(const MpiContext& context, const PhaseSpace& space,
                                           const RecurrenceRule& rule, const RqaOptions& options);

// Returns rqa_excluding(space, excluded, rule, options) on rank 0 and nothing elsewhere, the
// plot's work units shared out and their partials (both sweeps of each) joined as
// distributed_rqa does.
std::optional<RqaMeasures> distributed_rqa_excluding(const MpiContext& context,
                                                     const PhaseSpace& space,
                                                     std::span<const std::uint8_t> excluded,
                                                     const RecurrenceRule& rule,
                                                     const RqaOptions& options);

// Returns windowed_rqa(space, rule, window, step, options) on rank 0 and nothing elsewhere.
// The windows are dealt out in consecutive runs of equal length, each rank computing its run
// on the vectors it covers.
std::optional<std::vector<WindowMeasures>> distributed_windowed_rqa(
    const MpiContext& context, const PhaseSpace& space, const RecurrenceRule& rule,
    std::size_t window, std::size_t step, const RqaOptions& options);

// The windowed table of the vectors [first, first + length) of the plot's series, its starts
// counted from `first`, on the given options' threads.
using WindowTable = std::function<std::vector<WindowMeasures>(std::size_t first, std::size_t length,
                                                              const RqaOptions& options)>;

// Returns the windowed table of a series of `size` vectors on rank 0 and nothing elsewhere,
// the windows dealt out as distributed_windowed_rqa does; `table_of` computes a rank's run
// (any windowed quantification: of one plot, a cross or a joint plot).
std::optional<std::vector<WindowMeasures>> distributed_windows(const MpiContext& context,
                                                               std::size_t size, std::size_t window,
                                                               std::size_t step,
                                                               const RqaOptions& options,
                                                               const WindowTable& table_of);

// Returns measures() computed on rank 0 alone and nothing elsewhere; a failure on rank 0
// throws on every rank. For the cross and joint measures of a whole plot, which are not split
// into work units across ranks.
std::optional<RqaMeasures> measures_on_root(const MpiContext& context,
                                            const std::function<RqaMeasures()>& measures);

}  // namespace rpcover::cli
