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
  std::vector<CoverTrial> trials =
      agreed(context, [&] { return draw_cover_trials(space.size, mine); });
  const auto shares = even_ranges(trials.size(), static_cast<std::size_t>(context.size()));
  const UnitRange share = shares[static_cast<std::size_t>(context.rank())];
  std::vector<std::uint64_t> counts = agreed(context, [&] {
    const std::span<CoverTrial> run = std::span(trials).subspan(share.begin, share.size());
    count_cover_trials(space, rule, run, mine);
    std::vector<std::uint64_t> words;
    words.reserve(run.size());
    for (const CoverTrial& trial : run)
      words.push_back(static_cast<std::uint64_t>(trial.error_count));
    return words;
  });
  const auto all = gather_to_root(context, std::move(counts));
  return agreed(context, [&]() -> std::optional<CoverResult> {
    if (!context.is_root()) return std::nullopt;
    for (std::size_t rank = 0; rank < all.size(); ++rank) {
      for (std::size_t i = 0; i < shares[rank].size(); ++i) {
        trials[shares[rank].begin + i].error_count = static_cast<std::int64_t>(all[rank].at(i));
      }
    }
    return summarize_cover(space.size, trials, mine);
  });
}

}  // namespace rpcover::cli
