#include "phase/detail/block_bounds.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "tests/phase/tile_kernel_table.hpp"

namespace {

using namespace rpcover;
using namespace rpcover::detail;

// A drifting walk on a grid of step `unit`, so that boxes of consecutive vectors are small,
// touch and overlap, and many pairs lie at the same distance; `jitter` (a share of the step)
// moves each point off the grid, so that the bounds' arithmetic rounds.
PhaseSpace walk_space(std::size_t n, std::size_t dim, double unit, std::mt19937& engine,
                      double jitter = 0) {
  PhaseSpace s;
  s.size = n;
  s.dimension = dim;
  std::uniform_int_distribution<int> step(-2, 2);
  std::uniform_real_distribution<double> off(0.0, jitter);
  for (std::size_t c = 0; c < dim; ++c) {
    long long at = 0;
    for (std::size_t i = 0; i < n; ++i) {
      at += step(engine);
      s.coordinates.push_back(unit * (static_cast<double>(at) + (jitter > 0 ? off(engine) : 0)));
    }
  }
  return s;
}

using Planner = bool (*)(const BlockBounds&, const BlockBounds&, const TileSpan&, Norm, Comparison,
                         double, TilePlan&);

// The planners beside the plain one. `whole_or_plain`: the plan is the plain plan, or the whole
// tile computed; otherwise it need only settle no block the plain plan does not settle alike.
struct PlannerCase {
  const char* name;
  Planner plan;
  bool available;
  bool whole_or_plain;
};

std::vector<PlannerCase> planners(const BlockBounds& rows, const BlockBounds& cols) {
  return {{"avx2", plan_tile_avx2, tile_avx2_available(), true},
          {"avx512", plan_tile_avx512, rows.has_narrow() && cols.has_narrow(), false},
          {"chosen", plan_tile, true, false}};
}

// Returns whether `plan` settles only blocks `plain` settles, and alike.
bool settles_within(const TilePlan& plan, const TilePlan& plain) {
  for (std::size_t c = 0; c < 8; ++c) {
    const unsigned empty = ~(plan.compute[c] | plan.full[c]) & 0xFFu;
    const unsigned plain_empty = ~(plain.compute[c] | plain.full[c]) & 0xFFu;
    if ((plan.full[c] & ~plain.full[c]) != 0 || (empty & ~plain_empty) != 0) return false;
  }
  return true;
}

// Thresholds on the bound's edges: the compared distance of some cell of the tile, and the
// least and greatest of one block pair (where the bounds of a box pair lie in one dimension),
// each with the doubles right below and above it.
std::vector<double> edge_thresholds(const TileSpan& tile, Norm norm, std::mt19937& engine) {
  std::uniform_int_distribution<std::size_t> row(0, tile.nr - 1), col(0, tile.nc - 1);
  std::vector<double> edges;
  for (int k = 0; k < 3; ++k) {
    edges.push_back(compared_distance(*tile.rows, tile.i0 + row(engine), *tile.cols,
                                      tile.j0 + col(engine), norm));
  }
  const std::size_t r0 = row(engine) / 8 * 8, c0 = col(engine) / 8 * 8;
  double least = HUGE_VAL, greatest = 0;
  for (std::size_t r = r0; r < std::min(tile.nr, r0 + 8); ++r) {
    for (std::size_t c = c0; c < std::min(tile.nc, c0 + 8); ++c) {
      const double d = compared_distance(*tile.rows, tile.i0 + r, *tile.cols, tile.j0 + c, norm);
      least = std::min(least, d);
      greatest = std::max(greatest, d);
    }
  }
  edges.push_back(least);
  edges.push_back(greatest);
  std::vector<double> out;
  for (double d : edges) {
    for (double t : {d, std::nextafter(d, 0.0), std::nextafter(d, HUGE_VAL)}) {
      if (t > 0) out.push_back(t);
    }
  }
  return out;
}

// Returns whether the plan computes every block of the tile and settles none: what the wide
// plan gives up to where its larger boxes settle nothing.
bool computes_whole(const TilePlan& plan, const TileSpan& tile) {
  const unsigned rows = (1u << ((tile.nr + 7) / 8)) - 1;
  for (std::size_t c = 0; c < 8; ++c) {
    const unsigned want = 8 * c < tile.nc ? rows : 0;
    if (plan.compute[c] != want || plan.full[c] != 0) return false;
  }
  return true;
}

// The plans' skipped blocks change no bit: the planned kernels give the plain words, and each
// planner settles only what the plain plan settles (the AVX2 one exactly that, or the whole
// tile), on walks from huge to subnormal magnitudes, on and off a grid, where thresholds sit
// exactly at, and one ulp either side of, a cell's distance.
TEST(BlockBounds, PlannedTilesGiveThePlainBitsAtTheBoundsEdges) {
  std::mt19937 engine(25);
  const auto kernels = tile_kernels::runnable(tile_kernels::kPlannedTile);
  constexpr double kSubnormalUnit = 4.9406564584124654e-324 * 8;
  for (const auto& [unit, jitter] : {std::array<double, 2>{0.25, 0},
                                     {0.1, 0.7},
                                     {1e150, 0},
                                     {1e150, 0.7},
                                     {1e-150, 0},
                                     {1e-150, 0.7},
                                     {kSubnormalUnit, 0}}) {
    for (std::size_t dim : {1u, 2u, 3u, 5u, 17u}) {
      const PhaseSpace a = walk_space(300, dim, unit, engine, jitter);
      const PhaseSpace b = walk_space(205, dim, unit, engine, jitter);
      const BlockBounds ba(a), bb(b);
      for (Norm norm : {Norm::euclidean, Norm::maximum, Norm::manhattan}) {
        for (Comparison cmp : {Comparison::less, Comparison::less_equal}) {
          for (const auto& [i0, nr, j0, nc] : {std::array<std::size_t, 4>{0, 64, 0, 64},
                                               {128, 64, 64, 64},
                                               {256, 44, 192, 13},
                                               {64, 64, 136, 64},
                                               {0, 64, 160, 37},
                                               {8, 3, 0, 1}}) {
            const TileSpan tile{&a, &b, i0, nr, j0, nc};
            for (double threshold : edge_thresholds(tile, norm, engine)) {
              std::uint64_t want[64], got[64];
              recurrence_tile_plain(tile, norm, cmp, threshold, want);
              TilePlan plain;
              const bool plain_any = plan_tile_plain(ba, bb, tile, norm, cmp, threshold, plain);
              for (const PlannerCase& planner : planners(ba, bb)) {
                if (!planner.available) continue;
                const std::string context = std::string(planner.name) + " unit " +
                                            std::to_string(unit) + " dim " + std::to_string(dim) +
                                            " i0 " + std::to_string(i0) + " j0 " +
                                            std::to_string(j0) + " t " + std::to_string(threshold);
                TilePlan plan;
                const bool any = planner.plan(ba, bb, tile, norm, cmp, threshold, plan);
                ASSERT_TRUE(settles_within(plan, plain)) << context;
                if (planner.whole_or_plain && !computes_whole(plan, tile)) {
                  ASSERT_EQ(any, plain_any) << context;
                  for (std::size_t c = 0; c < 8; ++c) {
                    ASSERT_EQ(plan.compute[c], plain.compute[c]) << context;
                    ASSERT_EQ(plan.full[c], plain.full[c]) << context;
                  }
                }
                for (const auto& k : kernels) {
                  k.kernel(tile, norm, cmp, threshold, plan, got);
                  for (std::size_t p = 0; p < 64; ++p)
                    ASSERT_EQ(got[p], want[p]) << k.name << context;
                }
                if (!any) {
                  for (std::size_t p = 0; p < 64; ++p) ASSERT_EQ(want[p], 0u) << context;
                }
              }
            }
          }
        }
      }
    }
  }
}

// Several thresholds planned with the largest give the words of the dense several-threshold
// kernel and the same count of empty smallest thresholds, for a few thresholds and for many, at
// huge and tiny magnitudes too.
TEST(BlockBounds, PlannedThresholdsGiveTheDenseWords) {
  std::mt19937 engine(26);
  const auto kernels = tile_kernels::runnable(tile_kernels::kPlannedThresholds);
  for (const auto& [dim, unit] : {std::pair<std::size_t, double>{1, 0.125},
                                  {3, 0.125},
                                  {4, 0.125},
                                  {6, 0.125},
                                  {3, 1e150},
                                  {6, 1e-150}}) {
    const PhaseSpace a = walk_space(256, dim, unit, engine);
    const BlockBounds bounds(a);
    for (Norm norm : {Norm::euclidean, Norm::maximum, Norm::manhattan}) {
      for (Comparison cmp : {Comparison::less, Comparison::less_equal}) {
        for (const auto& [i0, nr, j0, nc] : {std::array<std::size_t, 4>{0, 64, 64, 64},
                                             {0, 64, 192, 64},
                                             {128, 64, 0, 64},
                                             {192, 64, 200, 56},
                                             {64, 20, 128, 64}}) {
          const TileSpan tile{&a, &a, i0, nr, j0, nc};
          std::vector<double> ascending = edge_thresholds(tile, norm, engine);
          ascending.push_back(ascending.front() / 16);
          if (dim == 3) {
            // More thresholds than the wide kernel holds at once, some of them repeated.
            const double largest = *std::max_element(ascending.begin(), ascending.end());
            for (int k = 0; k < 66; ++k) ascending.push_back(largest * (k % 33) / 33);
          }
          std::sort(ascending.begin(), ascending.end());
          const std::size_t count = ascending.size();
          std::vector<std::size_t> slots(count);
          for (std::size_t k = 0; k < count; ++k) slots[k] = count - 1 - k;
          std::vector<double> d(64 * 64, 0.0);
          distance_tile_plain(tile, norm, d.data());
          std::vector<std::uint64_t> want(64 * count), got(64 * count, ~std::uint64_t{0});
          const std::size_t want_none =
              thresholds_tile_plain(d.data(), nr, nc, cmp, ascending, slots.data(), want.data());
          TilePlan plan;
          if (!plan_tile(bounds, bounds, tile, norm, cmp, ascending.back(), plan)) {
            ASSERT_EQ(want_none, count);
            continue;
          }
          for (const auto& k : kernels) {
            std::fill(got.begin(), got.end(), ~std::uint64_t{0});
            EXPECT_EQ(k.kernel(tile, norm, cmp, ascending, slots.data(), plan, got.data()),
                      want_none)
                << k.name;
            ASSERT_EQ(got, want) << k.name << " unit " << unit << " dim " << dim << " i0 " << i0
                                 << " j0 " << j0;
          }
        }
      }
    }
  }
}

// Two blocks of vectors at a known distance: boxes that touch, pairs at exactly eps and one
// ulp either side settle the blocks as the cells are, never more. The single-precision plan
// rounds the threshold outwards, so a threshold one double ulp from the bound leaves it the
// blocks to compute.
TEST(BlockBounds, BlocksAtTheThresholdSettleOnlyWhatTheyHold) {
  struct Case {
    double gap;  // between the two blocks, each of width `width`
    double width;
    Comparison cmp;
    double threshold;
    const char* want;    // "empty", "full" or "compute"
    const char* narrow;  // the same from the single-precision boxes
  };
  const double one_up = std::nextafter(1.0, 2.0), one_down = std::nextafter(1.0, 0.0);
  const Case cases[] = {
      {1.0, 0.0, Comparison::less, 1.0, "empty", "empty"},      // every pair at exactly eps
      {1.0, 0.0, Comparison::less_equal, 1.0, "full", "full"},  // the same pairs, <=
      {1.0, 0.0, Comparison::less, one_up, "full", "compute"},
      {1.0, 0.0, Comparison::less_equal, one_down, "empty", "compute"},
      {0.0, 0.5, Comparison::less, 0.25, "compute", "compute"},  // touching boxes
      {0.0, 0.5, Comparison::less, 1.5, "full", "full"},
      {1.0, 0.5, Comparison::less, one_up, "compute", "compute"},  // the nearest pair just within
      {1.0, 0.5, Comparison::less, 2.0, "compute", "compute"},  // the farthest pair at exactly eps
      {1.0, 0.5, Comparison::less_equal, 2.0, "full", "full"},
  };
  for (const Case& c : cases) {
    // Two runs of 16 vectors, each block of 8 holding both of its run's values.
    PhaseSpace s;
    s.size = 32;
    s.dimension = 1;
    for (std::size_t i = 0; i < 16; ++i) s.coordinates.push_back(c.width * (i % 2 == 0));
    for (std::size_t i = 0; i < 16; ++i) {
      s.coordinates.push_back(c.width + c.gap + c.width * (i % 2 == 0));
    }
    const BlockBounds bounds(s);
    const std::vector<PlannerCase> exact = {
        {"plain", plan_tile_plain, true, true},
        {"avx2", plan_tile_avx2, tile_avx2_available(), true},
        {"avx512", plan_tile_avx512, bounds.has_narrow(), false}};
    // The runs of 16 against each other, one block of each, and blocks off the runs of 16.
    for (const TileSpan& tile : {TileSpan{&s, &s, 0, 16, 16, 16}, TileSpan{&s, &s, 0, 8, 16, 8},
                                 TileSpan{&s, &s, 8, 8, 24, 8}}) {
      for (Norm norm : {Norm::euclidean, Norm::maximum, Norm::manhattan}) {
        // In one dimension the squared distance is compared with the squared threshold.
        const double t = norm == Norm::euclidean ? c.threshold * c.threshold : c.threshold;
        for (const PlannerCase& planner : exact) {
          if (!planner.available) continue;
          TilePlan plan;
          planner.plan(bounds, bounds, tile, norm, c.cmp, t, plan);
          const std::uint8_t blocks = static_cast<std::uint8_t>((1u << (tile.nr / 8)) - 1);
          for (std::size_t b = 0; b < tile.nc / 8; ++b) {
            const std::string got =
                plan.full[b] == blocks ? "full" : (plan.compute[b] == blocks ? "compute" : "empty");
            EXPECT_EQ(plan.full[b] | plan.compute[b], got == "empty" ? 0 : blocks);
            EXPECT_EQ(got, planner.whole_or_plain ? c.want : c.narrow)
                << planner.name << " gap " << c.gap << " width " << c.width << " t " << t << " i0 "
                << tile.i0 << " j0 " << tile.j0;
          }
          std::uint64_t want[64], words[64];
          recurrence_tile_plain(tile, norm, c.cmp, t, want);
          planned_tile_plain(tile, norm, c.cmp, t, plan, words);
          for (std::size_t p = 0; p < 64; ++p) ASSERT_EQ(words[p], want[p]);
        }
      }
    }
  }
}

// A coordinate that is not finite settles nothing in its blocks.
TEST(BlockBounds, NonFiniteCoordinatesSettleNothing) {
  PhaseSpace s;
  s.size = 16;
  s.dimension = 2;
  s.coordinates.assign(32, 0.0);
  s.coordinates[3] = std::numeric_limits<double>::infinity();
  s.coordinates[16 + 12] = -std::numeric_limits<double>::infinity();
  const BlockBounds bounds(s);
  for (Comparison cmp : {Comparison::less, Comparison::less_equal}) {
    TilePlan plan;
    ASSERT_TRUE(plan_tile(bounds, bounds, {&s, &s, 0, 16, 0, 16}, Norm::maximum, cmp, 1.0, plan));
    EXPECT_EQ(plan.compute[0], 3);
    EXPECT_EQ(plan.compute[1], 3);
    EXPECT_EQ(plan.full[0] | plan.full[1], 0);
  }
}

// The single-precision plan is taken only for data of a scale floats hold, and never while the
// processor flushes subnormal values to zero.
TEST(BlockBounds, SinglePrecisionPlansSuitOnlyDataOfFloatScale) {
  std::mt19937 engine(27);
  const PhaseSpace unit = walk_space(64, 3, 0.25, engine), huge = walk_space(64, 3, 1e150, engine);
  const BlockBounds bu(unit), bh(huge);
  if (!bu.has_narrow()) GTEST_SKIP() << "no AVX-512";
  const double m = bu.magnitude();
  struct Case {
    const BlockBounds* bounds;
    Norm norm;
    double threshold;
    bool suits;
  };
  const Case cases[] = {
      {&bu, Norm::maximum, 1.0, true},
      {&bu, Norm::euclidean, 1.0, true},
      {&bu, Norm::maximum, m * 0x1p-12, true},
      {&bu, Norm::maximum, std::nextafter(m * 0x1p-12, 0.0), false},  // below the data's scale
      {&bu, Norm::euclidean, m * m * 0x1p-24, true},
      {&bu, Norm::euclidean, std::nextafter(m * m * 0x1p-24, 0.0), false},
      {&bu, Norm::manhattan, 0x1p51, false},
      {&bu, Norm::euclidean, std::numeric_limits<double>::quiet_NaN(), false},
      {&bh, Norm::maximum, 1e150, false},  // beyond the float range
  };
  for (const Case& c : cases) {
    EXPECT_EQ(narrow_plan_suits(*c.bounds, *c.bounds, c.norm, c.threshold), c.suits)
        << "t " << c.threshold;
  }
#if defined(__x86_64__)
  const unsigned csr = _mm_getcsr();
  for (unsigned flush : {0x8000u, 0x0040u}) {
    _mm_setcsr(csr | flush);
    const bool suits = narrow_plan_suits(bu, bu, Norm::maximum, 1.0);
    _mm_setcsr(csr);
    EXPECT_FALSE(suits) << "mxcsr flag " << flush;
  }
#endif
}

}  // namespace
