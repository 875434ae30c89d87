#pragma once

// The kernels that compute one tile of a plot: up to 64 row vectors against up to 64 column
// vectors. A tile is returned as 64 column words, word p holding the cells of column j0 + p
// with bit b for row i0 + b, so that a column's runs are read with bit operations. The wide
// kernels sum the coordinates in the same order as compared_distance and give the same bits;
// every kernel the processor runs is tested against the plain one.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"

namespace rpcover::detail {

inline constexpr std::size_t kTileSide = 64;

// One tile: rows [i0, i0 + nr) of `rows`, columns [j0, j0 + nc) of `cols`, 1 <= nr, nc <= 64.
struct TileSpan {
  const PhaseSpace* rows = nullptr;
  const PhaseSpace* cols = nullptr;
  std::size_t i0 = 0, nr = 0, j0 = 0, nc = 0;
};

// The blocks of 8 x 8 cells of one tile: bit r of compute[c] (of full[c]) for the block of rows
// [i0 + 8r, i0 + 8r + 8) and columns [j0 + 8c, j0 + 8c + 8) that must be computed (whose every
// cell is within the threshold). Blocks in neither are empty.
struct TilePlan {
  std::uint8_t compute[8] = {};
  std::uint8_t full[8] = {};
};

// Returns the word mask of the full blocks of column block c of `plan`: bits 8r to 8r + 7 for
// every bit r of plan.full[c] (0 where the column block has none).
inline std::uint64_t full_block_rows(const TilePlan& plan, std::size_t c) {
  std::uint64_t rows = 0;
  for (unsigned f = plan.full[c]; f; f &= f - 1) {
    rows |= std::uint64_t{0xFF} << (8 * static_cast<unsigned>(std::countr_zero(f)));
  }
  return rows;
}

// Writes the 64 column words of the tile: bit b of words[p] is within(distance(i0 + b,
// j0 + p), threshold, comparison), the threshold in compared form. Bits of rows >= nr and
// words of columns >= nc are 0.
using RecurrenceTileKernel = void (*)(const TileSpan& tile, Norm norm, Comparison comparison,
                                      double threshold, std::uint64_t* words);

// Writes the words of the tile as RecurrenceTileKernel does, computing only the blocks `plan`
// marks for computing: the cells of its full blocks are set, those of the other blocks clear.
using PlannedTileKernel = void (*)(const TileSpan& tile, Norm norm, Comparison comparison,
                                   double threshold, const TilePlan& plan, std::uint64_t* words);

// Writes the compared distances of the tile: distances[p * 64 + b] for row i0 + b, column
// j0 + p; entries of rows >= nr or columns >= nc are left as they are.
using DistanceTileKernel = void (*)(const TileSpan& tile, Norm norm, double* distances);

// Writes the words of one threshold from a tile of distances (same layout as above).
using ThresholdTileKernel = void (*)(const double* distances, std::size_t nr, std::size_t nc,
                                     Comparison comparison, double threshold, std::uint64_t* words);

// Writes the words of several thresholds from one tile of distances: those of ascending[k]
// (sorted ascending, in compared form) at words + 64 slots[k]. Returns the number of the
// smallest thresholds whose tile has no cell within them.
using ThresholdsTileKernel = std::size_t (*)(const double* distances, std::size_t nr,
                                             std::size_t nc, Comparison comparison,
                                             std::span<const double> ascending,
                                             const std::size_t* slots, std::uint64_t* words);

// Writes the words of several thresholds as ThresholdsTileKernel does, computing the
// distances itself and only in the blocks `plan` marks for computing or full (planned with the
// largest threshold); the cells of the other blocks are taken to lie beyond every threshold.
// Returns the number of the smallest thresholds whose tile has no cell within them.
using PlannedThresholdsKernel = std::size_t (*)(const TileSpan& tile, Norm norm,
                                                Comparison comparison,
                                                std::span<const double> ascending,
                                                const std::size_t* slots, const TilePlan& plan,
                                                std::uint64_t* words);

// One cell at a time; runs everywhere.
void recurrence_tile_plain(const TileSpan& tile, Norm norm, Comparison comparison, double threshold,
                           std::uint64_t* words);
void planned_tile_plain(const TileSpan& tile, Norm norm, Comparison comparison, double threshold,
                        const TilePlan& plan, std::uint64_t* words);
void distance_tile_plain(const TileSpan& tile, Norm norm, double* distances);
void threshold_tile_plain(const double* distances, std::size_t nr, std::size_t nc,
                          Comparison comparison, double threshold, std::uint64_t* words);
std::size_t thresholds_tile_plain(const double* distances, std::size_t nr, std::size_t nc,
                                  Comparison comparison, std::span<const double> ascending,
                                  const std::size_t* slots, std::uint64_t* words);
std::size_t planned_thresholds_plain(const TileSpan& tile, Norm norm, Comparison comparison,
                                     std::span<const double> ascending, const std::size_t* slots,
                                     const TilePlan& plan, std::uint64_t* words);

// Four rows per instruction with AVX2; only valid where tile_avx2_available().
void recurrence_tile_avx2(const TileSpan& tile, Norm norm, Comparison comparison, double threshold,
                          std::uint64_t* words);
void planned_tile_avx2(const TileSpan& tile, Norm norm, Comparison comparison, double threshold,
                       const TilePlan& plan, std::uint64_t* words);
void distance_tile_avx2(const TileSpan& tile, Norm norm, double* distances);
void threshold_tile_avx2(const double* distances, std::size_t nr, std::size_t nc,
                         Comparison comparison, double threshold, std::uint64_t* words);
std::size_t thresholds_tile_avx2(const double* distances, std::size_t nr, std::size_t nc,
                                 Comparison comparison, std::span<const double> ascending,
                                 const std::size_t* slots, std::uint64_t* words);
std::size_t planned_thresholds_avx2(const TileSpan& tile, Norm norm, Comparison comparison,
                                    std::span<const double> ascending, const std::size_t* slots,
                                    const TilePlan& plan, std::uint64_t* words);

// Eight rows per instruction with AVX-512, the rows past a tile of fewer than 64 masked off;
// only valid where tile_avx512_available().
void recurrence_tile_avx512(const TileSpan& tile, Norm norm, Comparison comparison,
                            double threshold, std::uint64_t* words);
void planned_tile_avx512(const TileSpan& tile, Norm norm, Comparison comparison, double threshold,
                         const TilePlan& plan, std::uint64_t* words);
void distance_tile_avx512(const TileSpan& tile, Norm norm, double* distances);
std::size_t planned_thresholds_avx512(const TileSpan& tile, Norm norm, Comparison comparison,
                                      std::span<const double> ascending, const std::size_t* slots,
                                      const TilePlan& plan, std::uint64_t* words);

// True when this processor runs the AVX2 kernels.
bool tile_avx2_available();

// True when this processor runs the AVX-512 kernels.
bool tile_avx512_available();

// The fastest kernels this processor runs, chosen once: AVX-512, else AVX2, else plain.
RecurrenceTileKernel best_recurrence_tile_kernel();
PlannedTileKernel best_planned_tile_kernel();
DistanceTileKernel best_distance_tile_kernel();
ThresholdTileKernel best_threshold_tile_kernel();
ThresholdsTileKernel best_thresholds_tile_kernel();
PlannedThresholdsKernel best_planned_thresholds_kernel();

}  // namespace rpcover::detail
