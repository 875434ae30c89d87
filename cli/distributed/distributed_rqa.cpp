#include "cli/distributed/distributed_rqa.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "cli/distributed/agreement.hpp"
#include "cli/distributed/exchange.hpp"
#include "cli/distributed/result_words.hpp"
#include "rqa/excluded_rqa.hpp"
#include "rqa/partition.hpp"
#include "rqa/quantify.hpp"

namespace rpcover::cli {
namespace {

// The counts a rank holds while the tree joins them: none yet (an empty share), or the
// partial of a run of consecutive shares.
using Held = std::optional<RqaPartial>;

Held join(Held first, Held second) {
  if (!first) return second;
  if (!second) return first;
  return merge_partials(*first, *second);
}

// A partial on its way up the tree: a flag word (1: counts follow, 0: none), then the words.
std::vector<std::uint64_t> message_of(const Held& held) {
  std::vector<std::uint64_t> words{held ? 1u : 0u};
  if (held) words.insert(words.end(), held->words.begin(), held->words.end());
  return words;
}

Held held_of(std::vector<std::uint64_t> words) {
  if (words.empty() || words[0] == 0) return std::nullopt;
  words.erase(words.begin());
  return RqaPartial{std::move(words)};
}

// Joins the ranks' partials in rank order: at round s, rank r (a multiple of 2^(s+1)) takes
// the run of ranks [r + 2^s, r + 2^(s+1)) from rank r + 2^s and joins it after its own. Rank 0
// ends with the partial of all; a failed join leaves `failure` set and the tree still runs to
// its end, so no rank waits for a message that never comes.
Held join_in_rank_order(const MpiContext& context, Held mine, std::exception_ptr& failure) {
  for (int stride = 1; stride < context.size(); stride *= 2) {
    if (context.rank() % (2 * stride) != 0) {
      context.send(context.rank() - stride, message_of(mine));
      return std::nullopt;
    }
    const int from = context.rank() + stride;
    if (from >= context.size()) continue;
    Held theirs = held_of(context.receive(from));
    if (failure) continue;
    try {
      mine = join(std::move(mine), std::move(theirs));
    } catch (...) {
      failure = std::current_exception();
      mine.reset();
    }
  }
  return mine;
}

// Returns the partial counts of work units [begin, end) of a plot on the given options' threads.
using PartialOf =
    std::function<RqaPartial(std::size_t begin, std::size_t end, const RqaOptions& options)>;

RqaOptions rank_options(const MpiContext& context, const RqaOptions& options) {
  RqaOptions mine = options;
  mine.threads = context.threads(options.threads);
  return mine;
}

// Returns the measures of the plot of `size` vectors whose partials `partial_of` counts: each
// rank counts its share of the work units, the partials are joined in rank order and finished
// on rank 0; nothing elsewhere.
std::optional<RqaMeasures> distributed_partials(const MpiContext& context, std::size_t size,
                                                const RqaOptions& options,
                                                const PartialOf& partial_of) {
  const RqaOptions mine = rank_options(context, options);
  Held partial = agreed(context, [&]() -> Held {
    const UnitRange share =
        rqa_shares(size, context.size(), mine)[static_cast<std::size_t>(context.rank())];
    // Rank 0 counts its share even when it is empty, so the tree always ends in counts.
    if (share.empty() && !context.is_root()) return std::nullopt;
    return partial_of(share.begin, share.end, mine);
  });
  std::exception_ptr failure;
  Held all = join_in_rank_order(context, std::move(partial), failure);
  agree(context, failure);
  return agreed(context, [&]() -> std::optional<RqaMeasures> {
    if (!context.is_root()) return std::nullopt;
    return finish_partial(*all, size, mine);
  });
}

}  // namespace

std::vector<UnitRange> rqa_shares(std::size_t n, int ranks, const RqaOptions& options) {
  return balanced_ranges(rqa_work_units(n, options), static_cast<std::size_t>(ranks),
                         [&](std::size_t unit) { return rqa_work_cost(n, unit, options); });
}

std::optional<RqaMeasures> distributed_rqa(const MpiContext& context, const PhaseSpace& space,
                                           const RecurrenceRule& rule, const RqaOptions& options) {
  if (!context.distributed()) return rqa(space, rule, rank_options(context, options));
  return distributed_partials(context, space.size, options,
                              [&](std::size_t begin, std::size_t end, const RqaOptions& mine) {
                                return rqa_partial(space, rule, begin, end, mine);
                              });
}

std::optional<RqaMeasures> distributed_rqa_excluding(const MpiContext& context,
                                                     const PhaseSpace& space,
                                                     std::span<const std::uint8_t> excluded,
                                                     const RecurrenceRule& rule,
                                                     const RqaOptions& options) {
  if (!context.distributed()) {
    return rqa_excluding(space, excluded, rule, rank_options(context, options));
  }
  return distributed_partials(context, space.size, options,
                              [&](std::size_t begin, std::size_t end, const RqaOptions& mine) {
                                return rqa_partial_excluding(space, excluded, rule, begin, end,
                                                             mine);
                              });
}

std::optional<std::vector<WindowMeasures>> distributed_windowed_rqa(
    const MpiContext& context, const PhaseSpace& space, const RecurrenceRule& rule,
    std::size_t window, std::size_t step, const RqaOptions& options) {
  return distributed_windows(context, space.size, window, step, options,
                             [&](std::size_t first, std::size_t length, const RqaOptions& mine) {
                               return windowed_rqa(vector_range(space, first, length), rule, window,
                                                   step, mine);
                             });
}

std::optional<std::vector<WindowMeasures>> distributed_windows(const MpiContext& context,
                                                               std::size_t size, std::size_t window,
                                                               std::size_t step,
                                                               const RqaOptions& options,
                                                               const WindowTable& table_of) {
  const RqaOptions mine = rank_options(context, options);
  if (!context.distributed() || window == 0 || step == 0 || window > size) {
    // One process, or settings the library rejects: its own call and its own message.
    return agreed(context, [&]() -> std::optional<std::vector<WindowMeasures>> {
      auto table = table_of(0, size, mine);
      if (!context.is_root()) return std::nullopt;
      return table;
    });
  }
  const std::size_t windows = (size - window) / step + 1;
  const UnitRange share = even_ranges(
      windows, static_cast<std::size_t>(context.size()))[static_cast<std::size_t>(context.rank())];
  std::vector<std::uint64_t> words = agreed(context, [&] {
    WordWriter writer;
    if (share.empty()) return writer.take();
    const std::size_t first = share.begin * step;
    for (WindowMeasures& row : table_of(first, (share.size() - 1) * step + window, mine)) {
      row.start += first;
      put_window(writer, row);
    }
    return writer.take();
  });
  const auto all = gather_to_root(context, std::move(words));
  return agreed(context, [&]() -> std::optional<std::vector<WindowMeasures>> {
    if (!context.is_root()) return std::nullopt;
    std::vector<WindowMeasures> table;
    table.reserve(windows);
    for (const auto& rank_words : all) {
      WordReader reader(rank_words);
      while (!reader.done()) table.push_back(get_window(reader));
    }
    return table;
  });
}

std::optional<RqaMeasures> measures_on_root(const MpiContext& context,
                                            const std::function<RqaMeasures()>& measures) {
  return agreed(context, [&]() -> std::optional<RqaMeasures> {
    if (!context.is_root()) return std::nullopt;
    return measures();
  });
}

}  // namespace rpcover::cli
