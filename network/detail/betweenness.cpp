#include <algorithm>
#include <bit>

#include "network/detail/graph_measures.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover::detail {

namespace {

// Sources are cut into this many blocks whatever the thread count; each block sums its sources
// in order into its own vector and the vectors are summed in block order, so the floating-point
// result does not depend on the threads.
constexpr std::size_t kSourceBlocks = 128;

// The scratch of one source's search, reused from source to source.
struct Search {
  explicit Search(std::size_t n, std::size_t words)
      : visited(words), level(words, 0), sigma(n), delta(n), share(n) {}
  std::vector<std::uint64_t> visited, level;  // level: the bits of one level, else all 0
  std::vector<double> sigma, delta, share;
  std::vector<std::size_t> order;   // nodes by distance from the source
  std::vector<std::size_t> starts;  // order[starts[l] .. starts[l + 1]) is level l
};

// Sets `level` to the bits of nodes order[first, last).
void mark(Search& s, std::size_t first, std::size_t last) {
  for (std::size_t k = first; k < last; ++k) {
    s.level[s.order[k] / 64] |= std::uint64_t{1} << (s.order[k] % 64);
  }
}

void unmark(Search& s, std::size_t first, std::size_t last) {
  for (std::size_t k = first; k < last; ++k) s.level[s.order[k] / 64] = 0;
}

// Adds the dependencies of paths from `source` to `sum` (Brandes' accumulation, on bit rows).
void accumulate(const BitRows& rows, std::size_t source, Search& s, std::vector<double>& sum) {
  const std::size_t words = rows.words();
  std::fill(s.visited.begin(), s.visited.end(), 0);
  s.visited[source / 64] |= std::uint64_t{1} << (source % 64);
  s.order.assign(1, source);
  s.starts.assign({0, 1});
  s.sigma[source] = 1;
  // Forward: each level is the unvisited neighbours of the previous one; a node's path count is
  // the sum of those of its neighbours one level nearer, added in increasing node order.
  for (;;) {
    const std::size_t first = s.starts[s.starts.size() - 2], last = s.starts.back();
    for (std::size_t k = first; k < last; ++k) {
      const BitRows::Sparse ru = rows.sparse(s.order[k]);
      for (std::size_t t = 0; t < ru.count; ++t) {
        s.level[ru.index[t]] |= ru.value[t] & ~s.visited[ru.index[t]];
      }
    }
    for (std::size_t w = 0; w < words; ++w) {
      s.visited[w] |= s.level[w];
      for (std::uint64_t bits = s.level[w]; bits != 0; bits &= bits - 1) {
        const std::size_t v = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
        s.order.push_back(v);
        s.sigma[v] = 0;
        s.delta[v] = 0;
      }
    }
    if (s.order.size() == last) break;
    s.starts.push_back(s.order.size());
    for (std::size_t k = first; k < last; ++k) {
      const std::size_t u = s.order[k];
      const BitRows::Sparse ru = rows.sparse(u);
      for (std::size_t t = 0; t < ru.count; ++t) {
        const std::size_t w = ru.index[t];
        for (std::uint64_t bits = ru.value[t] & s.level[w]; bits != 0; bits &= bits - 1) {
          s.sigma[w * 64 + static_cast<std::size_t>(std::countr_zero(bits))] += s.sigma[u];
        }
      }
    }
    unmark(s, last, s.order.size());
  }
  s.delta[source] = 0;
  // Backward, farthest level first: delta(u) = sigma(u) times the sum over neighbours v one level
  // farther of (1 + delta(v)) / sigma(v), that quotient worked out once per v (in `share`). Two
  // running sums, taken in turn, keep the additions from waiting on one another; their order is
  // fixed, so the result is too.
  for (std::size_t l = s.starts.size() - 2; l-- > 0;) {
    const std::size_t first = s.starts[l], mid = s.starts[l + 1], last = s.starts[l + 2];
    mark(s, mid, last);
    for (std::size_t k = mid; k < last; ++k) {
      const std::size_t v = s.order[k];
      s.share[v] = (1 + s.delta[v]) / s.sigma[v];
    }
    for (std::size_t k = first; k < mid; ++k) {
      const std::size_t u = s.order[k];
      const BitRows::Sparse ru = rows.sparse(u);
      double even = 0, odd = 0;
      for (std::size_t t = 0; t < ru.count; ++t) {
        const std::size_t w = ru.index[t];
        const double* share = s.share.data() + w * 64;
        for (std::uint64_t bits = ru.value[t] & s.level[w]; bits != 0;) {
          even += share[std::countr_zero(bits)];
          bits &= bits - 1;
          if (bits == 0) break;
          odd += share[std::countr_zero(bits)];
          bits &= bits - 1;
        }
      }
      s.delta[u] = s.sigma[u] * (even + odd);
    }
    unmark(s, mid, last);
  }
  for (std::size_t k = 1; k < s.order.size(); ++k) sum[s.order[k]] += s.delta[s.order[k]];
}

}  // namespace

std::vector<double> ordered_betweenness(const BitRows& rows, int threads,
                                        const ProgressCallback& progress) {
  const std::size_t n = rows.size();
  const std::size_t per_block = std::max<std::size_t>(1, (n + kSourceBlocks - 1) / kSourceBlocks);
  const std::size_t blocks = (n + per_block - 1) / per_block;
  std::vector<std::vector<double>> partial(blocks);
  parallel_for(
      blocks, threads,
      [&](std::size_t block, int) {
        Search search(n, rows.words());
        std::vector<double> sum(n, 0.0);
        for (std::size_t source = block * per_block; source < std::min(n, (block + 1) * per_block);
             ++source) {
          accumulate(rows, source, search, sum);
        }
        partial[block] = std::move(sum);
      },
      progress);
  std::vector<double> total(n, 0.0);
  for (const auto& p : partial) {
    for (std::size_t v = 0; v < n; ++v) total[v] += p[v];
  }
  return total;
}

}  // namespace rpcover::detail
