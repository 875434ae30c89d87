/*
 * Marks the cells whose distance lies within an outer threshold but not within an inner one.
 * Planning runs plan_tile once per edge and merges the two plans by bit logic; writing runs a
 * several-threshold kernel once, so both edges judge the same computed distance, and subtracts the
 * inner words from the outer. A plain rule bypasses all this and goes to the single-threshold
 * kernel.
 */
#include "phase/detail/corridor_tile.hpp"

#include <algorithm>
#include <iterator>
#include <span>

namespace rpcover::detail {

CorridorEdges corridor_edges(const RecurrenceRule& rule) {
  return {compared_threshold(inner_rule(rule)), compared_threshold(rule)};
}

TilePlan every_block() {
  TilePlan plan;
  std::fill(std::begin(plan.compute), std::end(plan.compute), std::uint8_t{0xFF});
  return plan;
}

bool plan_corridor_tile(const BlockBounds& rows, const BlockBounds& cols, const TileSpan& tile,
                        Norm norm, Comparison comparison, const CorridorEdges& edges,
                        TilePlan& plan) {
  TilePlan outer;
  // If nothing can be within the outer edge, no corridor cell exists and `plan` is left unwritten.
  if (!plan_tile(rows, cols, tile, norm, comparison, edges.outer, outer)) return false;
  TilePlan inner;
  const bool any_inner = plan_tile(rows, cols, tile, norm, comparison, edges.inner, inner);
  std::uint8_t any = 0;
  for (std::size_t c = 0; c < 8; ++c) {
    // When the inner planning returns false, no cell is within the inner edge: every block counts
    // as empty there and none as full.
    const auto inner_full = any_inner ? inner.full[c] : std::uint8_t{0};
    const auto inner_empty =
        any_inner ? static_cast<std::uint8_t>(~(inner.compute[c] | inner.full[c])) : 0xFF;
    // Full at the outer edge and empty at the inner one: full in the corridor.
    plan.full[c] = static_cast<std::uint8_t>(outer.full[c] & inner_empty);
    // A block full at the outer edge but undecided at the inner one still needs its distances,
    // hence outer.full joins outer.compute here.
    plan.compute[c] =
        static_cast<std::uint8_t>((outer.compute[c] | outer.full[c]) & ~inner_full & ~plan.full[c]);
    any = static_cast<std::uint8_t>(any | plan.compute[c] | plan.full[c]);
  }
  return any != 0;
}

void corridor_tile_words(const TileSpan& tile, Norm norm, Comparison comparison,
                         const CorridorEdges& edges, const TilePlan& plan, std::uint64_t* words) {
  static const PlannedThresholdsKernel kernel = best_planned_thresholds_kernel();
  const double ascending[] = {edges.inner, edges.outer};
  const std::size_t slots[] = {0, 1};
  TilePlan computed;
  // Only the compute marks are passed on, because the kernel would measure full blocks too; those
  // are ORed in below.
  std::copy(std::begin(plan.compute), std::end(plan.compute), std::begin(computed.compute));
  std::uint64_t both[2 * kTileSide];
  kernel(tile, norm, comparison, std::span<const double>(ascending), slots, computed, both);
  const std::uint64_t rows = tile.nr >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << tile.nr) - 1;
  for (std::size_t p = 0; p < kTileSide; ++p) {
    const std::uint64_t full = p < tile.nc ? full_block_rows(plan, p / 8) : 0;
    // Slot 0 holds the inner words and slot 1 the outer. A cell within both gives 1 & ~1 = 0.
    words[p] = ((both[kTileSide + p] & ~both[p]) | full) & rows;
  }
}

void rule_tile_words(const TileSpan& tile, const RecurrenceRule& rule, std::uint64_t* words) {
  if (is_corridor(rule)) {
    static const TilePlan every = every_block();
    return corridor_tile_words(tile, rule.norm, rule.comparison, corridor_edges(rule), every,
                               words);
  }
  static const RecurrenceTileKernel kernel = best_recurrence_tile_kernel();
  kernel(tile, rule.norm, rule.comparison, compared_threshold(rule), words);
}

}  // namespace rpcover::detail
