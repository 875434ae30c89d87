/*
 * Packs data into one flat run of 64-bit words on the sending side and unpacks it in the same
 * order on the receiving side. The broadcasts send one such run from rank 0 and return at once in
 * a single process. The gather pairs one send from each other rank with rank 0's receives, taken
 * in rank order; with one process it yields just the caller's own words.
 */
#include "cli/distributed/exchange.hpp"

#include "cli/distributed/words.hpp"

namespace rpcover::cli {

std::vector<std::vector<std::uint64_t>> gather_to_root(const MpiContext& context,
                                                       std::vector<std::uint64_t> words) {
  std::vector<std::vector<std::uint64_t>> all;
  if (!context.is_root()) {
    context.send(0, words);
    return all;
  }
  all.reserve(static_cast<std::size_t>(context.size()));
  all.push_back(std::move(words));
  for (int rank = 1; rank < context.size(); ++rank) all.push_back(context.receive(rank));
  return all;
}

void broadcast_columns(const MpiContext& context, std::vector<std::string>& names,
                       std::vector<std::vector<double>>& columns) {
  if (!context.distributed()) return;
  std::vector<std::uint64_t> words;
  if (context.is_root()) {
    WordWriter writer;
    // Each count goes ahead of its items because the reader sizes its vectors from it.
    writer.put(std::uint64_t{columns.size()});
    for (const auto& column : columns) writer.put(std::span<const double>(column));
    writer.put(std::uint64_t{names.size()});
    for (const auto& name : names) writer.put(name);
    words = writer.take();
  }
  context.broadcast(words, 0);
  // Rank 0 still holds the originals, so the other ranks alone unpack.
  if (context.is_root()) return;
  WordReader reader(words);
  columns.resize(reader.word());
  for (auto& column : columns) column = reader.numbers();
  names.resize(reader.word());
  for (auto& name : names) name = reader.text();
}

void broadcast_text(const MpiContext& context, std::string& text) {
  if (!context.distributed()) return;
  std::vector<std::uint64_t> words;
  if (context.is_root()) {
    WordWriter writer;
    writer.put(text);
    words = writer.take();
  }
  context.broadcast(words, 0);
  if (context.is_root()) return;
  WordReader reader(words);
  text = reader.text();
}

}  // namespace rpcover::cli
