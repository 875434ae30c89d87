#pragma once

// The data exchanges of a distributed run: what rank 0 has goes to every rank, what every
// rank made comes back to rank 0. Each is collective: every rank calls it at the same point.

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "cli/distributed/agreement.hpp"
#include "cli/distributed/mpi_context.hpp"

namespace rpcover::cli {

// Returns every rank's words on rank 0, in rank order (rank 0's own first); an empty list on
// the other ranks.
std::vector<std::vector<std::uint64_t>> gather_to_root(const MpiContext& context,
                                                       std::vector<std::uint64_t> words);

// Replaces `columns` (and their `names`) on every rank with those of rank 0.
void broadcast_columns(const MpiContext& context, std::vector<std::string>& names,
                       std::vector<std::vector<double>>& columns);

// Replaces `text` on every rank with rank 0's.
void broadcast_text(const MpiContext& context, std::string& text);

// Returns rank 0's `value` on every rank (a plain value: its bytes are copied).
template <class T>
T broadcast_value(const MpiContext& context, const T& value) {
  static_assert(std::is_trivially_copyable_v<T>);
  constexpr std::size_t count = (sizeof(T) + 7) / 8;
  std::vector<std::uint64_t> words(count, 0);
  std::memcpy(words.data(), &value, sizeof(T));
  context.broadcast(words, 0);
  T result = value;
  std::memcpy(static_cast<void*>(&result), words.data(), sizeof(T));
  return result;
}

// Runs compute() on rank 0 alone (as an agreed step: a failure there ends every rank) and
// returns its plain result on every rank. For the steps every rank needs but one computes,
// such as the threshold of a given recurrence rate.
template <class Compute>
auto computed_on_root(const MpiContext& context, Compute&& compute) {
  using Result = std::invoke_result_t<Compute&>;
  const Result mine = agreed(context, [&] { return context.is_root() ? compute() : Result{}; });
  return broadcast_value(context, mine);
}

}  // namespace rpcover::cli
