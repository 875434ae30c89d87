#include "cover/detail/tree_columns.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <nanoflann.hpp>
#include <vector>

#include "phase/column_kernel.hpp"
#include "phase/detail/strided_distance.hpp"

namespace rpcover::detail {

namespace {

// The tree's view of its points, m values a point, in the order of the tree's leaves once
// built, so that a leaf's points lie side by side in memory.
struct RowsAdaptor {
  const std::vector<double>* rows;
  std::size_t size, dim;
  std::size_t kdtree_get_point_count() const { return size; }
  double kdtree_get_pt(std::size_t i, std::size_t c) const { return (*rows)[i * dim + c]; }
  template <class Box>
  bool kdtree_get_bbox(Box&) const {
    return false;
  }
};

using Tree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, RowsAdaptor>,
                                                 RowsAdaptor, -1, std::uint32_t>;

// Sets the bits of the candidates the rule finds recurrent with the query.
struct ColumnBits {
  const std::vector<double>& rows;
  const std::vector<std::uint32_t>& original;
  const double* query;
  std::size_t dim;
  const RecurrenceRule& rule;
  double threshold, inner, radius;
  unsigned char* packed;
  std::size_t found = 0;

  std::size_t size() const { return found; }
  bool full() const { return true; }
  double worstDist() const { return radius; }
  bool addPoint(double, std::uint32_t at) {
    const double d = strided_distance(rows.data() + at * dim, 1, query, 1, dim, rule.norm);
    if (within(d, threshold, rule.comparison) &&
        !(is_corridor(rule) && within(d, inner, rule.comparison))) {
      const std::uint32_t i = original[at];
      packed[i / 8] = static_cast<unsigned char>(packed[i / 8] | (1u << (i % 8)));
      ++found;
    }
    return true;
  }
};

}  // namespace

struct TreeColumns::Index {
  std::vector<double> rows;             // the points, in the tree's order once built
  std::vector<std::uint32_t> original;  // the index in the space of each point
  RowsAdaptor adaptor;
  Tree tree;
  explicit Index(const PhaseSpace& space)
      : rows(row_major(space)),
        adaptor{&rows, space.size, space.dimension},
        tree(static_cast<int>(space.dimension), adaptor,
             nanoflann::KDTreeSingleIndexAdaptorParams(16)) {
    // The tree reaches its points through vAcc; laying them out in that order and making vAcc
    // the identity keeps the same tree with each leaf's points contiguous.
    original.assign(tree.vAcc.begin(), tree.vAcc.end());
    std::vector<double> ordered(rows.size());
    const std::size_t m = space.dimension;
    for (std::size_t at = 0; at < space.size; ++at) {
      std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(original[at] * m), m,
                  ordered.begin() + static_cast<std::ptrdiff_t>(at * m));
      tree.vAcc[at] = static_cast<std::uint32_t>(at);
    }
    rows = std::move(ordered);
  }

  static std::vector<double> row_major(const PhaseSpace& space) {
    std::vector<double> out(space.size * space.dimension);
    for (std::size_t i = 0; i < space.size; ++i) {
      for (std::size_t c = 0; c < space.dimension; ++c) {
        out[i * space.dimension + c] = space.coordinates[c * space.size + i];
      }
    }
    return out;
  }
};

bool TreeColumns::applies(const PhaseSpace& space, const RecurrenceRule& rule) {
  const auto moderate = [](double x) {
    const double a = std::abs(x);
    return std::isfinite(x) && (a == 0 || (a >= 1e-100 && a <= 1e100));
  };
  if (space.dimension < 2 || space.size == 0 || !moderate(rule.eps) || rule.eps == 0) return false;
  return std::all_of(space.coordinates.begin(), space.coordinates.end(), moderate);
}

TreeColumns::TreeColumns(const PhaseSpace& space, const RecurrenceRule& rule)
    : space_(space),
      rule_(rule),
      threshold_(compared_threshold(rule)),
      inner_(compared_threshold(inner_rule(rule))) {
  double largest = 0;
  for (double x : space.coordinates) largest = std::max(largest, std::abs(x));
  // The ball holding every vector within eps in the rule's norm (the cube of the maximum norm
  // lies in the ball of radius sqrt(m) eps), widened far beyond the tree's rounding: each of
  // its differences is off by at most an ulp of the largest coordinate, its sums by m ulps.
  const double m = static_cast<double>(space.dimension);
  const double reach = (rule.norm == Norm::maximum ? std::sqrt(m) : 1.0) * rule.eps;
  const double widened = reach * (1 + 1e-9) + 16 * m * largest * DBL_EPSILON;
  radius_ = widened * widened * (1 + 1e-9);
  index_ = std::make_unique<Index>(space);
}

TreeColumns::~TreeColumns() = default;

void TreeColumns::column(std::size_t j, std::span<unsigned char> packed) const {
  std::fill(packed.begin(),
            packed.begin() + static_cast<std::ptrdiff_t>(packed_column_bytes(space_.size)), 0);
  std::vector<double> query(space_.dimension);
  for (std::size_t c = 0; c < space_.dimension; ++c) {
    query[c] = space_.coordinates[c * space_.size + j];
  }
  ColumnBits bits{index_->rows, index_->original, query.data(), space_.dimension, rule_,
                  threshold_,   inner_,           radius_,      packed.data()};
  index_->tree.findNeighbors(bits, query.data(), nanoflann::SearchParams(32, 0, false));
}

}  // namespace rpcover::detail
