#pragma once

// A list of independent computations (the values of a sweep) dealt out over the ranks.

#include <cstddef>
#include <optional>
#include <vector>

#include "cli/distributed/agreement.hpp"
#include "cli/distributed/exchange.hpp"
#include "cli/distributed/mpi_context.hpp"
#include "cli/distributed/words.hpp"
#include "cli/distributed/work_split.hpp"

namespace rpcover::cli {

// Returns compute(0), ..., compute(count - 1) in order on rank 0 and nothing elsewhere. Each
// rank computes a consecutive run of the indices (see even_ranges); results travel as words,
// put(writer, result) on the computing rank and get(reader) on rank 0, so they arrive exactly
// as computed. With one process it is the plain loop. A failure on any rank throws on every
// rank (see agree).
template <class Compute, class Put, class Get>
auto distributed_map(const MpiContext& context, std::size_t count, Compute&& compute, Put&& put,
                     Get&& get) -> std::optional<std::vector<decltype(compute(std::size_t{}))>> {
  using Result = decltype(compute(std::size_t{}));
  if (!context.distributed()) {
    std::vector<Result> results;
    results.reserve(count);
    for (std::size_t i = 0; i < count; ++i) results.push_back(compute(i));
    return results;
  }
  const UnitRange share = even_ranges(
      count, static_cast<std::size_t>(context.size()))[static_cast<std::size_t>(context.rank())];
  std::vector<std::uint64_t> words = agreed(context, [&] {
    WordWriter writer;
    for (std::size_t i = share.begin; i < share.end; ++i) put(writer, compute(i));
    return writer.take();
  });
  const auto all = gather_to_root(context, std::move(words));
  return agreed(context, [&]() -> std::optional<std::vector<Result>> {
    if (!context.is_root()) return std::nullopt;
    std::vector<Result> results;
    results.reserve(count);
    for (const auto& rank_words : all) {
      WordReader reader(rank_words);
      while (!reader.done()) results.push_back(get(reader));
    }
    return results;
  });
}

}  // namespace rpcover::cli
