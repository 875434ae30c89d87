#pragma once

// The tile sources of the recurrence, cross, joint and several-threshold plots.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>
#include <vector>

#include "phase/detail/block_bounds.hpp"
#include "phase/detail/corridor_tile.hpp"
#include "phase/detail/recurrence_tile.hpp"
#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "rqa/detail/plot_sweep.hpp"

namespace rpcover::detail {

// Returns whether the plan computes every block (counting its full ones with `full_too`): such
// tiles take the whole-tile kernels, without the plan's bookkeeping.
inline bool computes_all(const TilePlan& plan, bool full_too) {
  std::uint8_t all = 0xFF;
  for (std::size_t c = 0; c < 8; ++c) {
    all &= static_cast<std::uint8_t>(plan.compute[c] | (full_too ? plan.full[c] : 0));
  }
  return all == 0xFF;
}

// Cell (i, j) compares vector i of `rows` with vector j of `cols` under one rule (a corridor
// rule's cells lie within its outer edge and not within its inner one). The blocks the
// vectors' bounds settle are not computed; a tile they settle empty is flagged so.
class RuleTiles : public TileSource {
 public:
  RuleTiles(const PhaseSpace& rows, const PhaseSpace& cols, const RecurrenceRule& rule)
      : rows_(rows),
        cols_(cols),
        norm_(rule.norm),
        comparison_(rule.comparison),
        threshold_(compared_threshold(rule)),
        corridor_(is_corridor(rule)),
        edges_(corridor_edges(rule)),
        kernel_(best_recurrence_tile_kernel()),
        planned_(best_planned_tile_kernel()),
        row_bounds_(rows),
        own_col_bounds_(&rows == &cols ? PhaseSpace{} : cols),
        col_bounds_(&rows == &cols ? &row_bounds_ : &own_col_bounds_) {}
  std::size_t thresholds() const override { return 1; }
  void fill(std::size_t i0, std::size_t nr, std::size_t j0, std::size_t nc, std::uint64_t* words,
            double*, std::uint8_t* empty) const override {
    const TileSpan span{&rows_, &cols_, i0, nr, j0, nc};
    TilePlan plan;
    if (corridor_) {
      if (!plan_corridor_tile(row_bounds_, *col_bounds_, span, norm_, comparison_, edges_, plan)) {
        empty[0] = 1;
        return;
      }
      return corridor_tile_words(span, norm_, comparison_, edges_, plan, words);
    }
    if (!plan_tile(row_bounds_, *col_bounds_, span, norm_, comparison_, threshold_, plan)) {
      empty[0] = 1;
      return;
    }
    if (computes_all(plan, false)) return kernel_(span, norm_, comparison_, threshold_, words);
    planned_(span, norm_, comparison_, threshold_, plan, words);
  }

 private:
  const PhaseSpace& rows_;
  const PhaseSpace& cols_;
  Norm norm_;
  Comparison comparison_;
  double threshold_;
  bool corridor_;
  CorridorEdges edges_;
  RecurrenceTileKernel kernel_;
  PlannedTileKernel planned_;
  BlockBounds row_bounds_, own_col_bounds_;
  const BlockBounds* col_bounds_;
};

// The AND of the recurrence plots of two spaces of the same size.
class JointTiles : public TileSource {
 public:
  JointTiles(const PhaseSpace& a, const RecurrenceRule& rule_a, const PhaseSpace& b,
             const RecurrenceRule& rule_b)
      : a_(a, a, rule_a), b_(b, b, rule_b) {}
  std::size_t thresholds() const override { return 1; }
  void fill(std::size_t i0, std::size_t nr, std::size_t j0, std::size_t nc, std::uint64_t* words,
            double* scratch, std::uint8_t* empty) const override {
    std::uint64_t other[kTileSide];
    a_.fill(i0, nr, j0, nc, words, scratch, empty);
    if (empty[0]) return;
    b_.fill(i0, nr, j0, nc, other, scratch, empty);
    if (empty[0]) return;
    for (std::size_t p = 0; p < kTileSide; ++p) words[p] &= other[p];
  }

 private:
  RuleTiles a_, b_;
};

// One recurrence plot per threshold (in compared form), each cell's distance computed once and
// compared with all thresholds in one pass.
class ThresholdTiles : public TileSource {
 public:
  ThresholdTiles(const PhaseSpace& space, Norm norm, Comparison comparison,
                 const std::vector<double>& thresholds)
      : space_(space),
        norm_(norm),
        comparison_(comparison),
        slots_(thresholds.size()),
        distances_(best_distance_tile_kernel()),
        compare_(best_thresholds_tile_kernel()),
        planned_(best_planned_thresholds_kernel()),
        bounds_(space) {
    std::iota(slots_.begin(), slots_.end(), std::size_t{0});
    std::stable_sort(slots_.begin(), slots_.end(),
                     [&](std::size_t a, std::size_t b) { return thresholds[a] < thresholds[b]; });
    for (std::size_t slot : slots_) ascending_.push_back(thresholds[slot]);
  }
  std::size_t thresholds() const override { return slots_.size(); }
  // The largest threshold's plan settles the blocks beyond every threshold; the cells of the
  // others are computed once for all thresholds.
  void fill(std::size_t i0, std::size_t nr, std::size_t j0, std::size_t nc, std::uint64_t* words,
            double* scratch, std::uint8_t* empty) const override {
    const TileSpan span{&space_, &space_, i0, nr, j0, nc};
    TilePlan plan;
    if (!plan_tile(bounds_, bounds_, span, norm_, comparison_, ascending_.back(), plan)) {
      std::fill(empty, empty + slots_.size(), std::uint8_t{1});
      return;
    }
    std::size_t none = 0;
    if (computes_all(plan, true)) {
      distances_(span, norm_, scratch);
      none = compare_(scratch, nr, nc, comparison_, ascending_, slots_.data(), words);
    } else {
      none = planned_(span, norm_, comparison_, ascending_, slots_.data(), plan, words);
    }
    for (std::size_t k = 0; k < none; ++k) empty[slots_[k]] = 1;
  }

 private:
  const PhaseSpace& space_;
  Norm norm_;
  Comparison comparison_;
  std::vector<std::size_t> slots_;  // the thresholds' places, by increasing threshold
  std::vector<double> ascending_;
  DistanceTileKernel distances_;
  ThresholdsTileKernel compare_;
  PlannedThresholdsKernel planned_;
  BlockBounds bounds_;
};

}  // namespace rpcover::detail
