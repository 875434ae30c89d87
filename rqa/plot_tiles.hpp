#pragma once

// The tile sources of the recurrence, cross, joint and several-threshold plots.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "phase/recurrence_tile.hpp"
#include "rqa/plot_sweep.hpp"

namespace rpcover::detail {

// Cell (i, j) compares vector i of `rows` with vector j of `cols` under one rule.
class RuleTiles : public TileSource {
 public:
  RuleTiles(const PhaseSpace& rows, const PhaseSpace& cols, const RecurrenceRule& rule)
      : rows_(rows),
        cols_(cols),
        norm_(rule.norm),
        comparison_(rule.comparison),
        threshold_(compared_threshold(rule)),
        kernel_(best_recurrence_tile_kernel()) {}
  std::size_t thresholds() const override { return 1; }
  void fill(std::size_t i0, std::size_t nr, std::size_t j0, std::size_t nc, std::uint64_t* words,
            double*, std::uint8_t*) const override {
    kernel_({&rows_, &cols_, i0, nr, j0, nc}, norm_, comparison_, threshold_, words);
  }

 private:
  const PhaseSpace& rows_;
  const PhaseSpace& cols_;
  Norm norm_;
  Comparison comparison_;
  double threshold_;
  RecurrenceTileKernel kernel_;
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
    b_.fill(i0, nr, j0, nc, other, scratch, empty);
    for (std::size_t p = 0; p < kTileSide; ++p) words[p] &= other[p];
  }

 private:
  RuleTiles a_, b_;
};

// One recurrence plot per threshold (in compared form), each cell's distance computed once.
class ThresholdTiles : public TileSource {
 public:
  ThresholdTiles(const PhaseSpace& space, Norm norm, Comparison comparison,
                 std::vector<double> thresholds)
      : space_(space),
        norm_(norm),
        comparison_(comparison),
        thresholds_(std::move(thresholds)),
        distances_(best_distance_tile_kernel()),
        compare_(best_threshold_tile_kernel()),
        minimum_(best_tile_minimum_kernel()) {}
  std::size_t thresholds() const override { return thresholds_.size(); }
  void fill(std::size_t i0, std::size_t nr, std::size_t j0, std::size_t nc, std::uint64_t* words,
            double* scratch, std::uint8_t* empty) const override {
    distances_({&space_, &space_, i0, nr, j0, nc}, norm_, scratch);
    // Far from the main diagonal most tiles lie beyond the smaller thresholds entirely: one
    // look at the nearest cell settles them.
    const double nearest = minimum_(scratch, nr, nc);
    for (std::size_t q = 0; q < thresholds_.size(); ++q) {
      if (!within(nearest, thresholds_[q], comparison_)) {
        empty[q] = 1;
      } else {
        compare_(scratch, nr, nc, comparison_, thresholds_[q], words + kTileSide * q);
      }
    }
  }

 private:
  const PhaseSpace& space_;
  Norm norm_;
  Comparison comparison_;
  std::vector<double> thresholds_;
  DistanceTileKernel distances_;
  ThresholdTileKernel compare_;
  TileMinimumKernel minimum_;
};

}  // namespace rpcover::detail
