#include "cover/detail/tree_columns.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "phase/column_kernel.hpp"
#include "phase/detail/strided_distance.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover::detail {

namespace {

// Vectors per leaf of the tree.
constexpr std::size_t kLeafSize = 16;

// A node of the tree in preorder: its first child follows it, `second` is the other child.
struct Node {
  std::uint32_t begin, end;  // its positions
  std::uint32_t second;      // 0 for a leaf
};

// Marks a node of the top of the tree whose subtree is built as a task of its own.
constexpr std::uint32_t kPending = std::numeric_limits<std::uint32_t>::max();

// Nodes in preorder, with each node's box: the least then the greatest coordinates of its
// vectors, 2m values a node.
struct Nodes {
  std::vector<Node> nodes;
  std::vector<double> boxes;
};

// The vectors being ordered: row-major coordinates and the index in the space of each.
struct Rows {
  std::size_t dim;
  std::vector<double> values;
  std::vector<std::uint32_t> original;

  const double* row(std::size_t p) const { return values.data() + p * dim; }
  void swap_rows(std::size_t a, std::size_t b) {
    std::swap_ranges(values.begin() + static_cast<std::ptrdiff_t>(a * dim),
                     values.begin() + static_cast<std::ptrdiff_t>((a + 1) * dim),
                     values.begin() + static_cast<std::ptrdiff_t>(b * dim));
    std::swap(original[a], original[b]);
  }
};

// Moves the rows of [begin, end) whose coordinate c is below `split` to the front and returns
// where the others start.
std::size_t partition_rows(Rows& rows, std::size_t begin, std::size_t end, std::size_t c,
                           double split) {
  std::size_t low = begin, high = end;
  while (true) {
    while (low < high && rows.row(low)[c] < split) ++low;
    while (low < high && !(rows.row(high - 1)[c] < split)) --high;
    if (low >= high) return low;
    rows.swap_rows(low, high - 1);
    ++low;
    --high;
  }
}

// Orders [begin, end) so that the rows before the returned middle have coordinate c at most
// those after it (a median split).
std::size_t median_rows(Rows& rows, std::size_t begin, std::size_t end, std::size_t c) {
  std::vector<std::uint32_t> order(end - begin);
  for (std::size_t p = begin; p < end; ++p) order[p - begin] = static_cast<std::uint32_t>(p);
  const auto middle = order.begin() + static_cast<std::ptrdiff_t>(order.size() / 2);
  std::nth_element(order.begin(), middle, order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return rows.row(a)[c] < rows.row(b)[c];
  });
  std::vector<double> values(order.size() * rows.dim);
  std::vector<std::uint32_t> original(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    std::copy_n(rows.row(order[k]), rows.dim,
                values.begin() + static_cast<std::ptrdiff_t>(k * rows.dim));
    original[k] = rows.original[order[k]];
  }
  std::copy(values.begin(), values.end(),
            rows.values.begin() + static_cast<std::ptrdiff_t>(begin * rows.dim));
  std::copy(original.begin(), original.end(),
            rows.original.begin() + static_cast<std::ptrdiff_t>(begin));
  return begin + order.size() / 2;
}

// Appends the node of [begin, end) with its box, and returns its index and the coordinate
// of the box's widest side.
std::pair<std::size_t, std::size_t> add_node(Nodes& out, const Rows& rows, std::size_t begin,
                                             std::size_t end) {
  const std::size_t m = rows.dim, at = out.nodes.size();
  out.nodes.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), 0});
  out.boxes.resize(out.boxes.size() + 2 * m);
  double* low = out.boxes.data() + at * 2 * m;
  double* high = low + m;
  std::copy_n(rows.row(begin), m, low);
  std::copy_n(rows.row(begin), m, high);
  for (std::size_t p = begin + 1; p < end; ++p) {
    const double* v = rows.row(p);
    for (std::size_t c = 0; c < m; ++c) {
      low[c] = std::min(low[c], v[c]);
      high[c] = std::max(high[c], v[c]);
    }
  }
  std::size_t widest = 0;
  for (std::size_t c = 1; c < m; ++c) {
    if (high[c] - low[c] > high[widest] - low[widest]) widest = c;
  }
  return {at, widest};
}

// Appends the subtree of [begin, end) in preorder, each node split at the middle of its box's
// widest side, or at the median where that leaves a child under a quarter of the rows (so the
// depth stays logarithmic); a node of at most kLeafSize rows, or of rows all equal, is a leaf.
// Subtrees of at most `pending` rows are left as kPending nodes for tasks of their own.
void grow(Nodes& out, Rows& rows, std::size_t begin, std::size_t end, std::size_t pending) {
  const std::size_t size = end - begin;
  const auto [at, c] = add_node(out, rows, begin, end);
  const double* low = out.boxes.data() + at * 2 * rows.dim;
  const double* high = low + rows.dim;
  if (size <= kLeafSize || low[c] == high[c]) return;
  if (size <= pending) {
    out.nodes[at].second = kPending;
    return;
  }
  std::size_t middle = partition_rows(rows, begin, end, c, low[c] + (high[c] - low[c]) / 2);
  if (4 * std::min(middle - begin, end - middle) < size) middle = median_rows(rows, begin, end, c);
  grow(out, rows, begin, middle, pending);
  out.nodes[at].second = static_cast<std::uint32_t>(out.nodes.size());
  grow(out, rows, middle, end, pending);
}

// Appends `from`'s subtree at `at` to `out`, the pending nodes replaced by the subtrees in
// `tasks` (in preorder), and returns its index in `out`.
std::size_t splice(Nodes& out, const Nodes& from, std::size_t at, std::span<const Nodes> tasks,
                   std::size_t& next_task) {
  const std::size_t m2 = from.boxes.size() / std::max<std::size_t>(1, from.nodes.size());
  const Node node = from.nodes[at];
  if (node.second == kPending) {
    const Nodes& task = tasks[next_task++];
    const auto offset = static_cast<std::uint32_t>(out.nodes.size());
    for (Node n : task.nodes) {
      if (n.second != 0) n.second += offset;
      out.nodes.push_back(n);
    }
    out.boxes.insert(out.boxes.end(), task.boxes.begin(), task.boxes.end());
    return offset;
  }
  const std::size_t self = out.nodes.size();
  out.nodes.push_back(node);
  out.boxes.insert(out.boxes.end(), from.boxes.begin() + static_cast<std::ptrdiff_t>(at * m2),
                   from.boxes.begin() + static_cast<std::ptrdiff_t>((at + 1) * m2));
  if (node.second == 0) return self;
  splice(out, from, at + 1, tasks, next_task);
  out.nodes[self].second =
      static_cast<std::uint32_t>(splice(out, from, node.second, tasks, next_task));
  return self;
}

}  // namespace

struct TreeColumns::Index {
  Rows rows;  // the vectors in the tree's order
  Nodes tree;

  Index(const PhaseSpace& space, int threads) : rows{space.dimension, {}, {}} {
    const std::size_t n = space.size, m = space.dimension;
    rows.values.resize(n * m);
    rows.original.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      rows.original[i] = static_cast<std::uint32_t>(i);
      for (std::size_t c = 0; c < m; ++c) rows.values[i * m + c] = space.coordinates[c * n + i];
    }
    // The top of the tree on this thread, its subtrees of at most `pending` rows as tasks of
    // their own (several per worker); one worker builds it all here.
    const auto workers = static_cast<std::size_t>(resolve_threads(threads));
    const std::size_t pending = workers == 1 ? 0 : std::max<std::size_t>(4096, n / (8 * workers));
    Nodes top;
    grow(top, rows, 0, n, pending);
    std::vector<Node> roots;
    for (const Node& node : top.nodes) {
      if (node.second == kPending) roots.push_back(node);
    }
    if (roots.empty()) {
      tree = std::move(top);
      return;
    }
    std::vector<Nodes> tasks(roots.size());
    parallel_for(roots.size(), threads, [&](std::size_t t, int) {
      grow(tasks[t], rows, roots[t].begin, roots[t].end, 0);
    });
    std::size_t next_task = 0;
    splice(tree, top, 0, tasks, next_task);
  }
};

bool TreeColumns::applies(const PhaseSpace& space, const RecurrenceRule& rule) {
  const auto moderate = [](double x) {
    const double a = std::abs(x);
    return std::isfinite(x) && (a == 0 || (a >= 1e-100 && a <= 1e100));
  };
  if (space.dimension < 2 || space.size == 0 || !moderate(rule.eps) || rule.eps == 0) return false;
  if (is_corridor(rule)) return false;  // its columns are not the runs of one radius
  if (space.size >= std::numeric_limits<std::uint32_t>::max()) return false;
  return std::all_of(space.coordinates.begin(), space.coordinates.end(), moderate);
}

TreeColumns::TreeColumns(const PhaseSpace& space, const RecurrenceRule& rule, int threads)
    : space_(space),
      rule_(rule),
      threshold_(compared_threshold(rule)),
      index_(std::make_unique<Index>(space, threads)) {}

TreeColumns::~TreeColumns() = default;

std::size_t TreeColumns::runs(std::size_t j, std::vector<TreeRun>& out) const {
  out.clear();
  const std::size_t m = index_->rows.dim;
  // The query, then the corners nearest to it and farthest from it of a node's box.
  std::vector<double> scratch(3 * m);
  double* query = scratch.data();
  double* nearest = query + m;
  double* farthest = nearest + m;
  for (std::size_t c = 0; c < m; ++c) query[c] = space_.coordinates[c * space_.size + j];
  const auto recurrent = [&](const double* v) {
    return within(strided_distance(v, 1, query, 1, m, rule_.norm), threshold_, rule_.comparison);
  };
  const auto append = [&](std::uint32_t first, std::uint32_t last) {
    if (!out.empty() && out.back().last == first) {
      out.back().last = last;
    } else {
      out.push_back({first, last});
    }
  };
  std::size_t computed = 0;
  std::vector<std::uint32_t> stack{0};
  while (!stack.empty()) {
    const std::uint32_t at = stack.back();
    stack.pop_back();
    const Node& node = index_->tree.nodes[at];
    const double* low = index_->tree.boxes.data() + std::size_t{at} * 2 * m;
    const double* high = low + m;
    // Rounding is monotone, so each vector's difference from the query in coordinate c lies
    // between those of the box's ends, and every norm's sum grows with each difference: the
    // rule's distances at these two corners bound those of every vector in the box, in its
    // own arithmetic.
    for (std::size_t c = 0; c < m; ++c) {
      nearest[c] = std::clamp(query[c], low[c], high[c]);
      farthest[c] = std::abs(low[c] - query[c]) > std::abs(high[c] - query[c]) ? low[c] : high[c];
    }
    if (!recurrent(nearest)) continue;
    if (recurrent(farthest)) {
      append(node.begin, node.end);
      continue;
    }
    if (node.second != 0) {
      // The first child's positions come first: it is visited first.
      stack.push_back(node.second);
      stack.push_back(at + 1);
      continue;
    }
    computed += node.end - node.begin;
    for (std::uint32_t p = node.begin; p < node.end; ++p) {
      if (recurrent(index_->rows.row(p))) append(p, p + 1);
    }
  }
  return computed;
}

void TreeColumns::column(std::size_t j, std::span<unsigned char> packed) const {
  std::fill(packed.begin(),
            packed.begin() + static_cast<std::ptrdiff_t>(packed_column_bytes(space_.size)), 0);
  std::vector<TreeRun> found;
  runs(j, found);
  for (const TreeRun& run : found) {
    for (std::uint32_t p = run.first; p < run.last; ++p) {
      const std::uint32_t i = index_->rows.original[p];
      packed[i / 8] = static_cast<unsigned char>(packed[i / 8] | (1u << (i % 8)));
    }
  }
}

std::size_t TreeColumns::position(std::size_t i) const {
  const auto& original = index_->rows.original;
  return static_cast<std::size_t>(
      std::find(original.begin(), original.end(), static_cast<std::uint32_t>(i)) -
      original.begin());
}

}  // namespace rpcover::detail
