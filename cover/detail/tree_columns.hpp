#pragma once

// The columns of a phase space of several coordinates as box queries on an exact k-d tree: the
// tree orders the vectors so that each node holds a run of positions, and a
// node whose bounding box the rule's own arithmetic proves wholly within eps of vector j joins
// column j whole, one wholly beyond eps is passed over, and only the vectors of the leaves in
// between are compared one by one. A column so costs what lies near its boundary, as runs of
// the tree's order.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"

namespace rpcover::detail {

// Positions first .. last - 1 of the tree's order.
struct TreeRun {
  std::uint32_t first, last;
};

class TreeColumns {
 public:
  // True for more than one coordinate (one coordinate has SortedColumns), every coordinate and
  // eps finite with magnitudes in [1e-100, 1e100] (coordinates may also be 0), and at most
  // 2^32 - 1 vectors, and not a corridor (its columns are not the runs of one radius).
  static bool applies(const PhaseSpace& space, const RecurrenceRule& rule);

  // Builds the tree over `space` (which must satisfy applies() and outlive this object), its
  // subtrees on `threads` workers (0: all cores); the tree is the same for any thread count.
  TreeColumns(const PhaseSpace& space, const RecurrenceRule& rule, int threads = 1);
  ~TreeColumns();
  TreeColumns(const TreeColumns&) = delete;
  TreeColumns& operator=(const TreeColumns&) = delete;

  // Replaces `out` with column j as runs of tree positions (see position), ascending, neither
  // overlapping nor touching: the positions p whose vector i is_recurrent(space, i, space, j,
  // rule). Returns the number of distances computed. Safe to call from several threads at once.
  std::size_t runs(std::size_t j, std::vector<TreeRun>& out) const;

  // Writes column j packed as recurrence_column does (bit i: is_recurrent(space, i, space, j,
  // rule)), packed_column_bytes(N) bytes. Safe to call from several threads at once.
  void column(std::size_t j, std::span<unsigned char> packed) const;

  // Returns the position of vector i in the tree's order.
  std::size_t position(std::size_t i) const;

 private:
  struct Index;
  const PhaseSpace& space_;
  RecurrenceRule rule_;
  double threshold_ = 0;  // in compared form
  std::unique_ptr<Index> index_;
};

}  // namespace rpcover::detail
