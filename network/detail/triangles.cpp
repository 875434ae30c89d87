/*
 * Counts the triangles through every node and labels the connected components, both straight from
 * the bit rows of a symmetric plot without its diagonal. node_triangles intersects the rows at the
 * two ends of an edge, in parallel over blocks of 64 nodes, and adds up the workers' counts at the
 * end. component_labels runs on one thread and grows a component level by level from its lowest
 * node, against a shared set of nodes not yet seen.
 */
#include <algorithm>
#include <bit>

#include "network/detail/graph_measures.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover::detail {

std::vector<std::uint64_t> node_triangles(const BitRows& rows, int threads,
                                          const ProgressCallback& progress) {
  const std::size_t n = rows.size();
  const std::size_t workers = static_cast<std::size_t>(resolve_threads(threads));
  // Each edge (i, j), i < j, is counted once and credited to both ends; the credits to j land in
  // the worker's own counts, which are integers, so their sum does not depend on the split.
  std::vector<std::vector<std::uint64_t>> counts(workers, std::vector<std::uint64_t>(n, 0));
  const std::size_t blocks = (n + 63) / 64;
  parallel_for(
      blocks, threads,
      [&](std::size_t block, int worker) {
        std::vector<std::uint64_t>& mine = counts[static_cast<std::size_t>(worker)];
        for (std::size_t i = block * 64; i < std::min(n, block * 64 + 64); ++i) {
          const BitRows::Sparse ri = rows.sparse(i);
          std::uint64_t own = 0;
          for (std::size_t t = 0; t < ri.count; ++t) {
            const std::size_t w = ri.index[t];
            // Earlier words hold only neighbours below i, whose edges are counted from their own
            // rows.
            if (w < i / 64) continue;
            std::uint64_t bits = ri.value[t];
            // Keeps the bits above i: for i = 70 the shift is 7, which leaves j = 71 to 127. For i
            // % 64 = 63 the shift would be 64, which is undefined, so the word is emptied instead.
            if (w == i / 64) bits &= i % 64 == 63 ? 0 : ~std::uint64_t{0} << (i % 64 + 1);
            while (bits != 0) {
              const std::size_t j = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
              bits &= bits - 1;
              const std::uint64_t common = popcount_and(ri, rows.row(j));
              own += common;
              mine[j] += common;
            }
          }
          mine[i] += own;
        }
      },
      progress);
  std::vector<std::uint64_t> triangles(n, 0);
  for (const auto& mine : counts) {
    for (std::size_t i = 0; i < n; ++i) triangles[i] += mine[i];
  }
  // A triangle at a node is found through both of its edges that meet there, so the sum is twice
  // the count.
  for (auto& t : triangles) t /= 2;
  return triangles;
}

// Labels run from 0 without gaps, in the order of the lowest node of the components.
std::vector<std::uint32_t> component_labels(const BitRows& rows) {
  const std::size_t n = rows.size(), words = rows.words();
  constexpr std::uint32_t kNone = ~std::uint32_t{0};
  std::vector<std::uint32_t> label(n, kNone);
  std::vector<std::uint64_t> unseen(words, 0), next(words);
  for (std::size_t i = 0; i < n; ++i) unseen[i / 64] |= std::uint64_t{1} << (i % 64);
  std::vector<std::size_t> frontier, grown;
  std::uint32_t components = 0;
  for (std::size_t start = 0; start < n; ++start) {
    if (label[start] != kNone) continue;
    label[start] = components;
    unseen[start / 64] &= ~(std::uint64_t{1} << (start % 64));
    frontier.assign(1, start);
    // Every node's row is read once: the cost is N^2 / 64 words in all.
    while (!frontier.empty()) {
      std::fill(next.begin(), next.end(), 0);
      for (std::size_t u : frontier) {
        const BitRows::Sparse ru = rows.sparse(u);
        for (std::size_t t = 0; t < ru.count; ++t) {
          next[ru.index[t]] |= ru.value[t] & unseen[ru.index[t]];
        }
      }
      grown.clear();
      for (std::size_t w = 0; w < words; ++w) {
        // The whole level leaves the set at once; a node reached from several frontier nodes is
        // still one bit of next, so it is pushed once.
        unseen[w] &= ~next[w];
        for (std::uint64_t bits = next[w]; bits != 0; bits &= bits - 1) {
          const std::size_t v = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
          label[v] = components;
          grown.push_back(v);
        }
      }
      frontier.swap(grown);
    }
    ++components;
  }
  return label;
}

}  // namespace rpcover::detail
