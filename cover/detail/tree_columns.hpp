#pragma once

// The columns of a phase space of several coordinates as radius queries: an exact k-d tree
// (nanoflann) proposes the vectors near vector j and the rule's own comparison decides each, so
// a column costs what it holds rather than N distances.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"

namespace rpcover::detail {

class TreeColumns {
 public:
  // True where the tree's own rounding is covered by the search margin: every coordinate and
  // eps finite with magnitudes in [1e-100, 1e100] (coordinates may also be 0), and more than one
  // coordinate (one coordinate has SortedColumns).
  static bool applies(const PhaseSpace& space, const RecurrenceRule& rule);

  // Builds the tree over `space` (which must satisfy applies() and outlive this object).
  TreeColumns(const PhaseSpace& space, const RecurrenceRule& rule);
  ~TreeColumns();
  TreeColumns(const TreeColumns&) = delete;
  TreeColumns& operator=(const TreeColumns&) = delete;

  // Writes column j packed as recurrence_column does (bit i: is_recurrent(space, i, space, j,
  // rule)), packed_column_bytes(N) bytes. Safe to call from several threads at once.
  void column(std::size_t j, std::span<unsigned char> packed) const;

 private:
  struct Index;
  const PhaseSpace& space_;
  RecurrenceRule rule_;
  double threshold_ = 0;  // in compared form
  double inner_ = 0;      // a corridor's inner edge, in compared form
  double radius_ = 0;     // squared Euclidean radius of the candidates' ball
  std::unique_ptr<Index> index_;
};

}  // namespace rpcover::detail
