#pragma once

// Lists of independent computations (the values of a sweep) dealt out over the ranks.

#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "cli/distributed/agreement.hpp"
#include "cli/distributed/exchange.hpp"
#include "cli/distributed/mpi_context.hpp"
#include "cli/distributed/words.hpp"
#include "cli/distributed/work_split.hpp"

namespace rpcover::cli {

// Returns the results of indices 0 .. count - 1 in order on rank 0 and nothing elsewhere.
// Each rank runs compute(range) on its consecutive run of the indices (see even_ranges), which
// returns one result per index of the range; it runs as a process of its own, so whatever it
// calls takes its single-process path: compute(solo, range) gets the rank's solo context (see
// MpiContext::solo), and a compute(range) that takes none finds it as MpiContext::current().
// Results travel as words, put(writer, result) on the computing rank and get(reader) on rank 0, so
// they arrive exactly as computed. With one process it is compute({0, count}). A failure on any
// rank throws on every rank (see agree).
namespace detail {

// Returns compute(context, arguments) when compute takes a context, else compute(arguments).
template <class Compute, class Argument>
decltype(auto) call_share(Compute& compute, const MpiContext& context, Argument argument) {
  if constexpr (std::is_invocable_v<Compute&, const MpiContext&, Argument>) {
    return compute(context, argument);
  } else {
    return compute(argument);
  }
}

template <class Compute, class Argument>
using ShareResult = std::decay_t<decltype(call_share(
    std::declval<Compute&>(), std::declval<const MpiContext&>(), std::declval<Argument>()))>;

}  // namespace detail

template <class Compute, class Put, class Get>
auto distributed_chunks(const MpiContext& context, std::size_t count, Compute&& compute, Put&& put,
                        Get&& get) -> std::optional<detail::ShareResult<Compute, UnitRange>> {
  using Results = detail::ShareResult<Compute, UnitRange>;
  if (!context.distributed()) return detail::call_share(compute, context, UnitRange{0, count});
  const UnitRange share = even_ranges(
      count, static_cast<std::size_t>(context.size()))[static_cast<std::size_t>(context.rank())];
  std::vector<std::uint64_t> words = agreed(context, [&] {
    Results results;
    {
      const MpiContext solo = context.solo();
      const MpiContext::CurrentScope scope(solo);
      results = detail::call_share(compute, solo, share);
    }
    WordWriter writer;
    for (const auto& result : results) put(writer, result);
    return writer.take();
  });
  const auto all = gather_to_root(context, std::move(words));
  return agreed(context, [&]() -> std::optional<Results> {
    if (!context.is_root()) return std::nullopt;
    Results results;
    results.reserve(count);
    for (const auto& rank_words : all) {
      WordReader reader(rank_words);
      while (!reader.done()) results.push_back(get(reader));
    }
    return results;
  });
}

// Returns compute(0), ..., compute(count - 1) in order on rank 0 and nothing elsewhere: as
// distributed_chunks, one index at a time (compute(solo, i) or compute(i)).
template <class Compute, class Put, class Get>
auto distributed_map(const MpiContext& context, std::size_t count, Compute&& compute, Put&& put,
                     Get&& get)
    -> std::optional<std::vector<detail::ShareResult<Compute, std::size_t>>> {
  using Result = detail::ShareResult<Compute, std::size_t>;
  return distributed_chunks(
      context, count,
      [&](const MpiContext& share, UnitRange range) {
        std::vector<Result> results;
        results.reserve(range.size());
        for (std::size_t i = range.begin; i < range.end; ++i) {
          results.push_back(detail::call_share(compute, share, i));
        }
        return results;
      },
      put, get);
}

}  // namespace rpcover::cli
