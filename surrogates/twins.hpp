#pragma once

// Twins of a recurrence plot: vectors whose columns of the plot are identical, found without
// the N x N plot in memory.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "statistics/draw_engine.hpp"
#include "toolbox/progress.hpp"

namespace rpcover {

// The vectors of a phase space split into classes of twins (a vector without a twin is a class
// of its own). Class c holds members[class_start[c] .. class_start[c + 1]) in increasing order;
// classes are numbered by their smallest member.
struct Twins {
  std::vector<std::uint32_t> members;
  std::vector<std::uint32_t> class_start;  // classes() + 1 entries
  std::vector<std::uint32_t> class_of;     // the class of every vector

  std::size_t classes() const { return class_start.empty() ? 0 : class_start.size() - 1; }

  // Returns the twins of vector i, i itself included.
  std::span<const std::uint32_t> twins_of(std::size_t i) const {
    const std::uint32_t c = class_of[i];
    return {members.data() + class_start[c], members.data() + class_start[c + 1]};
  }
};

// Returns the twins of the recurrence plot of `space` under `rule` (the whole plot, no Theiler
// window: a twin pair's columns agree in every row). Each column is computed by the column
// kernel (phase/column_kernel.hpp) on `threads` workers (0: all cores) and hashed, 64 bits; only
// the columns of vectors that share a hash are computed again and compared bit for bit, so a
// hash collision never makes twins. O(N^2 m) time, O(N) memory besides a column per worker.
// Throws std::invalid_argument naming "eps" for a rule check_rule refuses and "series" for an
// empty space or one of 2^32 vectors or more. `progress` is called as the columns are hashed
// and as shared hashes are compared (two equal stages); returning false throws Cancelled.
Twins find_twins(const PhaseSpace& space, const RecurrenceRule& rule, int threads = 0,
                 const ProgressCallback& progress = {});

// Returns the vector indices of a twin surrogate trajectory of `length` steps (Thiel, Romano,
// Kurths, Rolfs and Kliegl 2006, Europhys. Lett. 75, 535): the first is uniform over the
// vectors (draw_below); from vector c the next is j + 1, j uniform over the twins of c (c
// itself included; one draw_below even for a class of one). When j is the last vector, which
// has no successor, the next is drawn uniform over all vectors again. O(length) time.
std::vector<std::uint32_t> twin_path(const Twins& twins, std::size_t length, DrawEngine& engine);

}  // namespace rpcover
