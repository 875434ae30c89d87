/*
 * Checks the kernels that fill one packed column of a recurrence plot, and the sorted columns of
 * one-coordinate spaces, against is_recurrent asked cell by cell. Both tests start from grid_space
 * and sweep the rules of all_rules, so norms, comparisons and ties with eps are met together. One
 * seeded engine runs through all loops of a test, so changing a list of sizes also changes the
 * spaces drawn after it.
 */
#include "phase/column_kernel.hpp"
#include "phase/detail/packed_column_kernels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

namespace {

using rpcover::Comparison;
using rpcover::Norm;
using rpcover::PhaseSpace;
using rpcover::RecurrenceRule;

struct Kernel {
  const char* name;
  rpcover::detail::PackedColumnKernel fill;
};

// The avx2 kernel joins only where it is reported available, since running its instructions on a
// processor without them would stop the whole test program.
std::vector<Kernel> runnable_kernels() {
  std::vector<Kernel> kernels{{"plain", rpcover::detail::packed_column_plain},
                              {"best", rpcover::detail::best_packed_column_kernel()}};
  if (rpcover::detail::column_avx2_available()) {
    kernels.push_back({"avx2", rpcover::detail::packed_column_avx2});
  }
  return kernels;
}

// Coordinates on a grid of 1/8 (exact distances, so ties with eps occur), with NaN, infinities
// and signed zeros mixed in when `awkward`.
PhaseSpace grid_space(std::size_t n, std::size_t dimension, bool awkward, std::mt19937& engine) {
  const double specials[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), -0.0};
  std::uniform_int_distribution<int> step(0, 16);
  std::uniform_int_distribution<int> rare(0, 19);
  PhaseSpace space{n, dimension, std::vector<double>(n * dimension)};
  for (double& v : space.coordinates) {
    const int r = rare(engine);
    // With r from 0 to 19, about a fifth of the awkward coordinates are special; the others run
    // from 0 to 2, a step of 3 giving 0.375. Differences of ordinary values are whole eighths, so
    // 0.125 and 1.0 can be hit exactly, where less and less_equal part.
    v = awkward && r < 4 ? specials[r] : step(engine) / 8.0;
  }
  return space;
}

std::vector<RecurrenceRule> all_rules(double eps) {
  std::vector<RecurrenceRule> rules;
  for (Norm norm : {Norm::euclidean, Norm::maximum, Norm::manhattan}) {
    for (Comparison comparison : {Comparison::less, Comparison::less_equal}) {
      rules.push_back({norm, comparison, eps});
    }
  }
  return rules;
}

TEST(ColumnKernel, EveryKernelGivesTheCellsOfIsRecurrent) {
  std::mt19937 engine(515);
  for (std::size_t n : {1u, 7u, 8u, 31u, 32u, 33u, 64u, 95u, 130u}) {
    for (std::size_t dimension : {1u, 2u, 3u, 5u}) {
      const PhaseSpace space = grid_space(n, dimension, true, engine);
      for (double eps : {0.125, 0.3, 1.0}) {
        for (const RecurrenceRule& rule : all_rules(eps)) {
          for (const Kernel& kernel : runnable_kernels()) {
            for (std::size_t j = 0; j < n; j += 1 + n / 5) {
              // The buffer starts with a mix of set and clear bits, so a kernel that only sets
              // bits or leaves a byte unwritten shows up.
              std::vector<unsigned char> packed(rpcover::packed_column_bytes(n), 0xA5);
              kernel.fill(space, j, rule, packed.data());
              // Row i is bit i % 8 of byte i / 8, so row 10 is bit 2 of byte 1. The loop also
              // covers the padding after the last row, which must be zero; testing i < n first
              // keeps is_recurrent from being asked about a row outside the space.
              for (std::size_t i = 0; i < 8 * packed.size(); ++i) {
                const bool expected = i < n && rpcover::is_recurrent(space, i, space, j, rule);
                ASSERT_EQ(((packed[i / 8] >> (i % 8)) & 1) != 0, expected)
                    << kernel.name << " n " << n << " m " << dimension << " eps " << eps << " norm "
                    << rpcover::norm_name(rule.norm) << " i " << i << " j " << j;
              }
            }
          }
        }
      }
    }
  }
}

TEST(ColumnKernel, SortedColumnsHoldExactlyTheRecurrentRows) {
  std::mt19937 engine(99);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  for (std::size_t n : {1u, 2u, 9u, 200u}) {
    for (bool grid : {true, false}) {
      PhaseSpace space = grid_space(n, 1, false, engine);
      if (!grid) {
        for (double& v : space.coordinates) v = uniform(engine);
      }
      if (n > 2) {
        // Infinity minus itself is NaN, and -0.0 equals 0.0 though its bits differ; the sorted run
        // has to agree with is_recurrent on both.
        space.coordinates[1] = std::numeric_limits<double>::infinity();
        space.coordinates[2] = -0.0;
      }
      ASSERT_TRUE(rpcover::SortedColumns::applies(space));
      const rpcover::SortedColumns sorted(space);
      for (double eps : {1e-9, 0.125, 0.25, 0.7, 5.0}) {
        for (const RecurrenceRule& rule : all_rules(eps)) {
          for (std::size_t j = 0; j < n; ++j) {
            std::vector<std::uint32_t> rows(sorted.rows(j, rule).begin(),
                                            sorted.rows(j, rule).end());
            // The comparison is about which rows are held, not their order, and expected is filled
            // by ascending index.
            std::sort(rows.begin(), rows.end());
            std::vector<std::uint32_t> expected;
            for (std::size_t i = 0; i < n; ++i) {
              if (rpcover::is_recurrent(space, i, space, j, rule)) {
                expected.push_back(static_cast<std::uint32_t>(i));
              }
            }
            ASSERT_EQ(rows, expected) << "n " << n << " eps " << eps << " j " << j << " norm "
                                      << rpcover::norm_name(rule.norm);
            // The run holds a row's sorted position exactly when the row is recurrent.
            const rpcover::SortedColumns::Run run = sorted.run(j, rule);
            for (std::size_t i = 0; i < n; ++i) {
              // The run is half-open: first 2 and last 5 hold positions 2, 3 and 4.
              const std::size_t p = sorted.position(i);
              ASSERT_EQ(p >= run.first && p < run.last,
                        std::binary_search(expected.begin(), expected.end(), i))
                  << "n " << n << " j " << j << " row " << i;
            }
          }
        }
      }
    }
  }
}

// NaN has no place in a sorted order, so a single one rules the space out, while infinity sorts
// like a number. Two coordinates are refused even when all values are finite.
TEST(ColumnKernel, SortingAppliesToOneFiniteOrInfiniteCoordinateOnly) {
  PhaseSpace space{3, 1, {0.5, std::numeric_limits<double>::infinity(), 2.0}};
  EXPECT_TRUE(rpcover::SortedColumns::applies(space));
  space.coordinates[2] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(rpcover::SortedColumns::applies(space));
  EXPECT_FALSE(rpcover::SortedColumns::applies(PhaseSpace{2, 2, {0, 1, 2, 3}}));
}

}  // namespace
