#include <algorithm>
#include <array>
#include <bit>

#include "network/detail/graph_measures.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover::detail {

namespace {

// Spreads `from` to every neighbour of u: next[v] |= from for the set bits v of u's row.
void spread(const std::uint64_t* row, std::size_t words, std::uint64_t from,
            std::uint64_t* next) {
  for (std::size_t w = 0; w < words; ++w) {
    for (std::uint64_t bits = row[w]; bits != 0; bits &= bits - 1) {
      next[w * 64 + static_cast<std::size_t>(std::countr_zero(bits))] |= from;
    }
  }
}

}  // namespace

std::vector<SourcePaths> source_paths(const BitRows& rows, int threads) {
  const std::size_t n = rows.size(), words = rows.words();
  std::vector<SourcePaths> paths(n);
  const std::size_t batches = (n + 63) / 64;
  parallel_for(batches, threads, [&](std::size_t batch, int) {
    // Bit k of a node's words stands for source s0 + k; consecutive vectors of a trajectory are
    // near one another, so one node is in few distinct frontiers of a batch.
    const std::size_t s0 = batch * 64, count = std::min<std::size_t>(64, n - s0);
    std::vector<std::uint64_t> seen(n, 0), frontier(n, 0), next(n, 0);
    std::vector<std::size_t> active, grown;
    std::array<SourcePaths, 64> mine{};
    for (std::size_t k = 0; k < count; ++k) {
      seen[s0 + k] = frontier[s0 + k] = std::uint64_t{1} << k;
      active.push_back(s0 + k);
      mine[k].reached = 1;
    }
    for (std::uint32_t level = 1; !active.empty(); ++level) {
      for (std::size_t u : active) spread(rows.row(u), words, frontier[u], next.data());
      for (std::size_t u : active) frontier[u] = 0;
      grown.clear();
      for (std::size_t v = 0; v < n; ++v) {
        const std::uint64_t fresh = next[v] & ~seen[v];
        next[v] = 0;
        if (fresh == 0) continue;
        seen[v] |= fresh;
        frontier[v] = fresh;
        grown.push_back(v);
        for (std::uint64_t bits = fresh; bits != 0; bits &= bits - 1) {
          SourcePaths& p = mine[static_cast<std::size_t>(std::countr_zero(bits))];
          p.distance_sum += level;
          ++p.reached;
          p.eccentricity = level;
        }
      }
      active.swap(grown);
    }
    std::copy_n(mine.begin(), count, paths.begin() + static_cast<std::ptrdiff_t>(s0));
  });
  return paths;
}

}  // namespace rpcover::detail
