#include <algorithm>
#include <array>
#include <bit>

#include "network/detail/graph_measures.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover::detail {

namespace {

// ORs a row into a bit set.
void or_row(const BitRows::Sparse& row, std::uint64_t* into) {
  for (std::size_t t = 0; t < row.count; ++t) into[row.index[t]] |= row.value[t];
}

}  // namespace

std::vector<SourcePaths> source_paths(const BitRows& rows, int threads,
                                      const ProgressCallback& progress) {
  const std::size_t n = rows.size(), words = rows.words();
  std::vector<SourcePaths> paths(n);
  const std::size_t batches = (n + 63) / 64;
  parallel_for(
      batches, threads,
      [&](std::size_t batch, int) {
        const std::size_t s0 = batch * 64, count = std::min<std::size_t>(64, n - s0);
        std::array<std::size_t, 64> sources{};
        for (std::size_t k = 0; k < count; ++k) sources[k] = s0 + k;
        // One bit set per source (visited and the next level), and per node the word of the sources
        // whose frontier holds it. A frontier node's row is read once per level and ORed into the
        // next level of each of those sources; the sources being near one another, a node is in few
        // distinct levels, so its row is read a few times per batch and stays in cache meanwhile.
        std::vector<std::uint64_t> visited(count * words, 0), next(count * words, 0), in(n, 0);
        std::vector<std::size_t> active, grown;
        std::array<SourcePaths, 64> mine{};
        for (std::size_t k = 0; k < count; ++k) {
          visited[k * words + sources[k] / 64] |= std::uint64_t{1} << (sources[k] % 64);
          in[sources[k]] |= std::uint64_t{1} << k;
          mine[k].reached = 1;
        }
        active.assign(sources.begin(), sources.begin() + static_cast<std::ptrdiff_t>(count));
        for (std::uint32_t level = 1; !active.empty(); ++level) {
          for (std::size_t u : active) {
            const BitRows::Sparse ru = rows.sparse(u);
            for (std::uint64_t bits = in[u]; bits != 0; bits &= bits - 1) {
              or_row(ru, next.data() + static_cast<std::size_t>(std::countr_zero(bits)) * words);
            }
            in[u] = 0;
          }
          grown.clear();
          for (std::size_t k = 0; k < count; ++k) {
            std::uint64_t* nk = next.data() + k * words;
            std::uint64_t* vk = visited.data() + k * words;
            std::uint64_t fresh_count = 0;
            for (std::size_t w = 0; w < words; ++w) {
              const std::uint64_t fresh = nk[w] & ~vk[w];
              nk[w] = 0;
              if (fresh == 0) continue;
              vk[w] |= fresh;
              fresh_count += static_cast<std::uint64_t>(std::popcount(fresh));
              for (std::uint64_t bits = fresh; bits != 0; bits &= bits - 1) {
                const std::size_t v = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                if (in[v] == 0) grown.push_back(v);
                in[v] |= std::uint64_t{1} << k;
              }
            }
            if (fresh_count == 0) continue;
            mine[k].distance_sum += level * fresh_count;
            mine[k].reached += static_cast<std::uint32_t>(fresh_count);
            mine[k].eccentricity = level;
          }
          active.swap(grown);
        }
        for (std::size_t k = 0; k < count; ++k) paths[sources[k]] = mine[k];
      },
      progress);
  return paths;
}

}  // namespace rpcover::detail
