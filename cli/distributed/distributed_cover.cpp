/*
 * Splits the trials of a cover estimate over the ranks and puts the counts together again on rank
 * 0. Both entry points settle the thread count and call the library directly when the job is not
 * distributed. Otherwise they hand shared_cover a function that counts a range of trials, on a
 * rule or on a neighbour plot. Each phase that can throw runs inside agreed, so that no rank goes
 * on to an exchange another rank has left.
 */
#include "cli/distributed/distributed_cover.hpp"

#include <span>
#include <vector>

#include "cli/distributed/agreement.hpp"
#include "cli/distributed/exchange.hpp"
#include "cli/distributed/work_split.hpp"
#include "phase/neighbour_request.hpp"

namespace rpcover::cli {

namespace {

// Returns the estimate of a plot of `n` vectors whose trials first .. last - 1 `count_range`
// counts, each rank counting its share (see distributed_cover).
template <class CountRange>
std::optional<CoverResult> shared_cover(const MpiContext& context, std::size_t n,
                                        const CoverOptions& mine, const CountRange& count_range) {
  // Each rank works out the full list of shares and picks its own by rank, so no message is needed
  // to deal them out; this relies on mine.trials being the same everywhere.
  const auto shares =
      even_ranges(static_cast<std::size_t>(mine.trials), static_cast<std::size_t>(context.size()));
  const UnitRange share = shares[static_cast<std::size_t>(context.rank())];
  // The 32-bit counts are widened because the exchange carries 64-bit words; rank 0 narrows them
  // again without loss.
  std::vector<std::uint64_t> counts = agreed(context, [&] {
    const std::vector<std::uint32_t> mine_counts = count_range(share.begin, share.end);
    return std::vector<std::uint64_t>(mine_counts.begin(), mine_counts.end());
  });
  const auto all = gather_to_root(context, std::move(counts));
  return agreed(context, [&]() -> std::optional<CoverResult> {
    if (!context.is_root()) return std::nullopt;
    std::vector<std::uint32_t> joined;
    joined.reserve(static_cast<std::size_t>(mine.trials));
    for (const auto& words : all) {
      // Appending in rank order restores the trial order: with 10 trials split 5 and 5, the first
      // count of rank 1 lands at joined[5], which is trial 5.
      for (std::uint64_t w : words) joined.push_back(static_cast<std::uint32_t>(w));
    }
    CoverResult result = summarize_counts(n, joined, mine);
    // The details are every trial: rank 0 draws them again (the draws are cheap).
    if (mine.details) {
      result.details = draw_cover_trials(n, mine);
      // Pairs count t with draw t, which holds only while the redraw uses the same options as the
      // counting did.
      for (std::size_t t = 0; t < joined.size(); ++t) result.details[t].error_count = joined[t];
    }
    return result;
  });
}

}  // namespace

std::optional<CoverResult> distributed_cover(const MpiContext& context, const PhaseSpace& space,
                                             const RecurrenceRule& rule,
                                             const CoverOptions& options) {
  CoverOptions mine = options;
  mine.threads = context.threads(options.threads);
  if (!context.distributed()) return cover_error(space, rule, mine);
  return shared_cover(context, space.size, mine, [&](std::size_t first, std::size_t last) {
    return count_cover_range(space, rule, mine, first, last);
  });
}

std::optional<CoverResult> distributed_cover(const MpiContext& context, const PlotRequest& request,
                                             const PhaseSpace& space, const CoverOptions& options) {
  CoverOptions mine = options;
  mine.threads = context.threads(options.threads);
  // Runs before the check for a distributed job, as both paths need the plot.
  const NeighbourPlot plot =
      agreed(context, [&] { return request_neighbour_plot(request, space, mine.threads); });
  if (!context.distributed()) return cover_error(plot, mine);
  return shared_cover(context, space.size, mine, [&](std::size_t first, std::size_t last) {
    return count_cover_range(plot, mine, first, last);
  });
}

}  // namespace rpcover::cli
