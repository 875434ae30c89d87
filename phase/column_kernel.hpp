#pragma once

// One column of a recurrence plot, computed from the phase space when it is needed: the cells
// (i, j) for every vector i against vector j, packed eight rows to a byte (row 8p + b is bit b
// of byte p), in O(N) time and without the N x N plot.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"

namespace rpcover {

// Returns the bytes a packed column of `rows` rows takes: ceil(rows / 8).
inline std::size_t packed_column_bytes(std::size_t rows) { return (rows + 7) / 8; }

// Writes column j of the plot of `space` under `rule` into `packed` (at least
// packed_column_bytes(space.size) bytes): bit i is is_recurrent(space, i, space, j, rule), bit
// for bit, and the bits past row N - 1 of the last byte are 0. Runs the fastest kernel the
// processor has; a corridor rule takes two passes (the outer column less the inner one). j must
// be a valid vector index; it is not checked, nor is the rule.
void recurrence_column(const PhaseSpace& space, std::size_t j, const RecurrenceRule& rule,
                       std::span<unsigned char> packed);

// The rows of every column of a one-dimensional phase space, found by two binary searches in the
// vectors sorted by value: for one coordinate, d(x_i, x_j) is monotone in x_i on either side of
// x_j (rounded subtraction is monotone), so the recurrent rows of column j are one run of the
// sorted order. Exact: the runs hold exactly the rows is_recurrent accepts. Built by a radix sort
// in O(N) (20 bytes more per vector while it sorts), it holds 20 bytes per vector; read-only and
// safe to share between threads once built.
class SortedColumns {
 public:
  // Returns whether `space` can be indexed: one coordinate, no NaN, fewer than 2^32 vectors.
  static bool applies(const PhaseSpace& space);

  // Sorts the vectors of `space` (which must satisfy applies()).
  explicit SortedColumns(const PhaseSpace& space);

  // Returns the rows i recurrent with vector j under `rule`, in increasing order of x_i (rows
  // with equal values in increasing index order). The rule must pass check_rule; a corridor
  // rule throws std::invalid_argument (its rows are two runs, not one; see run).
  std::span<const std::uint32_t> rows(std::size_t j, const RecurrenceRule& rule) const;

  // A run [first, last) of sorted positions.
  struct Run {
    std::size_t first = 0;
    std::size_t last = 0;
  };

  // Returns the sorted positions of rows(j, rule): the rows recurrent with vector j are those at
  // positions first .. last - 1. Three binary searches (the place of x_j and either end), O(log N).
  // Throws std::invalid_argument naming "eps_in" for a corridor rule.
  Run run(std::size_t j, const RecurrenceRule& rule) const;

  // Returns the sorted position of row i (i < N), O(log N): rows(j, rule) holds row i exactly
  // when run(j, rule) holds position(i).
  std::size_t position(std::size_t i) const;

 private:
  std::vector<double> x_;             // the coordinate, for the compare
  std::vector<double> sorted_;        // the values in increasing order
  std::vector<std::uint32_t> order_;  // order_[p]: the row with the p-th value
};

}  // namespace rpcover
