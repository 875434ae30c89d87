/*
 * Compares the kernels that turn a tile of up to 64 by 64 cells into distances or recurrence bits.
 * The plain kernels give the reference, and the wide ones must match them exactly on coordinates
 * chosen to tie with the threshold. One test feeds ready distances and several thresholds at once,
 * and the last checks the plain kernel itself against the rule cell by cell. Throughout, column p
 * of a tile is a word, row b is a bit of it, and a distance sits at p * 64 + b.
 */
#include "phase/detail/recurrence_tile.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "tests/phase/tile_kernel_table.hpp"

namespace {

using namespace rpcover;
using namespace rpcover::detail;

// Random spaces with ties: values on a coarse grid of step unit / 4, so distances hit the
// threshold exactly.
PhaseSpace grid_space(std::size_t n, std::size_t dim, std::mt19937& engine, double unit = 1.0) {
  PhaseSpace s;
  s.size = n;
  s.dimension = dim;
  std::uniform_int_distribution<int> grid(-4, 4);
  for (std::size_t k = 0; k < n * dim; ++k) s.coordinates.push_back(0.25 * unit * grid(engine));
  return s;
}

// Thresholds in compared form for a grid of step unit / 4: 0, ties with many cells, and a
// random cell's distance with the doubles right below and above it.
std::vector<double> grid_thresholds(const TileSpan& tile, Norm norm, double unit,
                                    std::mt19937& engine) {
  // Compared Euclidean distances are squared, so their scale is the square of the unit: 1e300 for
  // a unit of 1e150, still a finite double.
  const double scale = norm == Norm::euclidean ? unit * unit : unit;
  std::vector<double> out;
  for (double t : {0.0, 0.25, 0.5, 1.0, 2.25}) out.push_back(t * scale);
  std::uniform_int_distribution<std::size_t> row(0, tile.nr - 1), col(0, tile.nc - 1);
  const double d =
      compared_distance(*tile.rows, tile.i0 + row(engine), *tile.cols, tile.j0 + col(engine), norm);
  // For d = 0 the step towards 0 stays at 0, so the list may hold the same threshold twice but
  // does not go below zero.
  for (double t : {d, std::nextafter(d, 0.0), std::nextafter(d, HUGE_VAL)}) out.push_back(t);
  return out;
}

// Every full-tile and distance kernel the processor runs gives the plain bits and distances,
// and the AVX2 threshold kernel the plain bits from them: ties at exactly the threshold and one ulp
// either side, huge and tiny magnitudes, tiles cut short in rows and in columns.
TEST(RecurrenceTile, WideKernelsGiveThePlainBits) {
  std::mt19937 engine(31);
  const auto kernels = tile_kernels::runnable(tile_kernels::kRecurrenceTile);
  const auto distance_kernels = tile_kernels::runnable(tile_kernels::kDistanceTile);
  for (double unit : {1.0, 1e150, 1e-150}) {
    for (std::size_t dim : {1u, 2u, 3u, 4u, 5u, 17u}) {
      const PhaseSpace a = grid_space(200, dim, engine, unit);
      const PhaseSpace b = grid_space(150, dim, engine, unit);
      for (Norm norm : {Norm::euclidean, Norm::maximum, Norm::manhattan}) {
        for (Comparison cmp : {Comparison::less, Comparison::less_equal}) {
          // Each entry is first row, rows, first column, columns. Some tiles end exactly at the
          // last vector, such as rows 136 to 199 of a and columns 86 to 149 of b.
          for (const auto& [i0, nr, j0, nc] : {std::array<std::size_t, 4>{0, 64, 0, 64},
                                               {100, 64, 86, 64},
                                               {136, 64, 3, 17},
                                               {150, 50, 100, 50},
                                               {7, 1, 0, 1}}) {
            const TileSpan tile{&a, &b, i0, nr, j0, nc};
            // No distance is negative, so -1 marks cells a kernel did not write. The whole buffers
            // are compared, so a wide kernel must also treat the cells outside a cut tile just as
            // the plain one does.
            std::vector<double> d(64 * 64, -1.0), plain_d(64 * 64, -1.0);
            distance_tile_plain(tile, norm, plain_d.data());
            for (const auto& k : distance_kernels) {
              std::fill(d.begin(), d.end(), -1.0);
              k.kernel(tile, norm, d.data());
              ASSERT_EQ(d, plain_d) << k.name << " unit " << unit << " dim " << dim;
            }
            for (double threshold : grid_thresholds(tile, norm, unit, engine)) {
              const std::string context = "unit " + std::to_string(unit) + " dim " +
                                          std::to_string(dim) + " i0 " + std::to_string(i0) +
                                          " t " + std::to_string(threshold);
              std::uint64_t want[64], got[64];
              recurrence_tile_plain(tile, norm, cmp, threshold, want);
              for (const auto& k : kernels) {
                k.kernel(tile, norm, cmp, threshold, got);
                // All 64 words count, so those past nc have to match too.
                for (std::size_t p = 0; p < 64; ++p) {
                  ASSERT_EQ(got[p], want[p]) << k.name << " " << context << " p " << p;
                }
              }
              if (tile_avx2_available()) {
                // Starting from the plain distances tests the comparison with the threshold apart
                // from the distance arithmetic.
                threshold_tile_avx2(plain_d.data(), nr, nc, cmp, threshold, got);
                for (std::size_t p = 0; p < 64; ++p) {
                  ASSERT_EQ(got[p], want[p]) << "from distances " << context << " p " << p;
                }
              }
            }
          }
        }
      }
    }
  }
}

// Several thresholds from one tile of distances, each plot in its own slot: ties on a grid,
// NaN cells, repeated thresholds, tiles cut short, and thresholds below every cell.
TEST(RecurrenceTile, SeveralThresholdsGiveEachThresholdsBits) {
  std::mt19937 engine(33);
  std::uniform_int_distribution<int> grid(0, 40);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const auto& [nr, nc] :
       {std::array<std::size_t, 2>{64, 64}, {64, 1}, {64, 37}, {5, 64}, {1, 1}}) {
    for (int trial = 0; trial < 12; ++trial) {
      // Trial 0 far away (every threshold empty), trial 1 all NaN, then mixed.
      std::vector<double> d(64 * 64, -1.0);
      for (std::size_t p = 0; p < nc; ++p) {
        for (std::size_t b = 0; b < nr; ++b) {
          const int v = grid(engine);
          d[p * 64 + b] = trial == 0 ? 100.0 : trial == 1 || v == 0 ? nan : 0.25 * v;
        }
      }
      std::vector<double> ascending;
      const std::size_t count = 1 + engine() % 20;
      // Thresholds run from -0.5 to 9.5 in steps of 0.25, the step of the mixed cells as well, so
      // ties are common, a negative threshold takes no cell, and the 100 of trial 0 lies above
      // them all.
      for (std::size_t k = 0; k < count; ++k) ascending.push_back(0.25 * grid(engine) - 0.5);
      std::sort(ascending.begin(), ascending.end());
      // After the shuffle, the bits of the k-th smallest threshold belong in the 64 words of slot
      // slots[k], so the output order is independent of the ascending one.
      std::vector<std::size_t> slots(count);
      std::iota(slots.begin(), slots.end(), std::size_t{0});
      std::shuffle(slots.begin(), slots.end(), engine);
      for (Comparison cmp : {Comparison::less, Comparison::less_equal}) {
        std::size_t want_empty = 0;
        std::vector<std::uint64_t> want(64 * count, 0);
        for (std::size_t k = 0; k < count; ++k) {
          bool any = false;
          for (std::size_t p = 0; p < nc; ++p) {
            for (std::size_t b = 0; b < nr; ++b) {
              const bool in = within(d[p * 64 + b], ascending[k], cmp);
              want[64 * slots[k] + p] |= static_cast<std::uint64_t>(in) << b;
              any = any || in;
            }
          }
          // Counts only the leading thresholds without a cell: once one takes a cell, want_empty
          // stays behind k for good. If only the first two of three thresholds are empty, the
          // result is 2.
          if (!any && want_empty == k) ++want_empty;
        }
        const std::string context =
            std::to_string(nr) + "x" + std::to_string(nc) + " trial " + std::to_string(trial);
        // The nonzero fill exposes any word the kernel fails to clear, as want is 0 for empty
        // thresholds and for columns past nc.
        std::vector<std::uint64_t> got(64 * count, 7);
        EXPECT_EQ(thresholds_tile_plain(d.data(), nr, nc, cmp, ascending, slots.data(), got.data()),
                  want_empty)
            << context;
        EXPECT_EQ(got, want) << context;
        if (tile_avx2_available()) {
          std::fill(got.begin(), got.end(), 7);
          EXPECT_EQ(
              thresholds_tile_avx2(d.data(), nr, nc, cmp, ascending, slots.data(), got.data()),
              want_empty)
              << context;
          EXPECT_EQ(got, want) << context;
        }
      }
    }
  }
}

TEST(RecurrenceTile, PlainBitsFollowTheRule) {
  std::mt19937 engine(32);
  const PhaseSpace a = grid_space(70, 2, engine);
  const RecurrenceRule rule{Norm::euclidean, Comparison::less_equal, 0.5};
  std::uint64_t words[64];
  recurrence_tile_plain({&a, &a, 64, 6, 10, 60}, rule.norm, rule.comparison,
                        compared_threshold(rule), words);
  for (std::size_t p = 0; p < 64; ++p) {
    for (std::size_t b = 0; b < 64; ++b) {
      // The bounds come first so that is_recurrent is not asked about vectors past the 70th;
      // outside the tile the bits must be 0. A pair differing by 0.5 in one coordinate only lies
      // exactly on eps and is taken by less_equal.
      const bool want = p < 60 && b < 6 && is_recurrent(a, 64 + b, a, 10 + p, rule);
      ASSERT_EQ(((words[p] >> b) & 1) != 0, want) << p << " " << b;
    }
  }
}

}  // namespace
