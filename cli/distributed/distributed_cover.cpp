#include "cli/distributed/distributed_cover.hpp"

#include <span>
#include <vector>

#include "cli/distributed/agreement.hpp"
#include "cli/distributed/exchange.hpp"
#include "cli/distributed/work_split.hpp"

namespace rpcover::cli {

std::optional<CoverResult> distributed_cover(const MpiContext& context, const PhaseSpace& space,
                                             const RecurrenceRule& rule,
                                             const CoverOptions& options) {
  CoverOptions mine = options;
  mine.threads = context.threads(options.threads);
  if (!context.distributed()) return cover_error(space, rule, mine);
  const auto shares =
      even_ranges(static_cast<std::size_t>(mine.trials), static_cast<std::size_t>(context.size()));
  const UnitRange share = shares[static_cast<std::size_t>(context.rank())];
  std::vector<std::uint64_t> counts = agreed(context, [&] {
    const std::vector<std::uint32_t> mine_counts =
        count_cover_range(space, rule, mine, share.begin, share.end);
    return std::vector<std::uint64_t>(mine_counts.begin(), mine_counts.end());
  });
  const auto all = gather_to_root(context, std::move(counts));
  return agreed(context, [&]() -> std::optional<CoverResult> {
    if (!context.is_root()) return std::nullopt;
    std::vector<std::uint32_t> joined;
    joined.reserve(static_cast<std::size_t>(mine.trials));
    for (const auto& words : all) {
      for (std::uint64_t w : words) joined.push_back(static_cast<std::uint32_t>(w));
    }
    CoverResult result = summarize_counts(space.size, joined, mine);
    // The details are every trial: rank 0 draws them again (the draws are cheap).
    if (mine.details) {
      result.details = draw_cover_trials(space.size, mine);
      for (std::size_t t = 0; t < joined.size(); ++t) result.details[t].error_count = joined[t];
    }
    return result;
  });
}

}  // namespace rpcover::cli
