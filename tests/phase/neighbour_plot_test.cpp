#include "phase/neighbour_plot.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "tests/embedding/brute_neighbours.hpp"
#include "tests/phase/neighbour_reference.hpp"

namespace {

using rpcover::Norm;

// The tree search equals the all-pairs reference on continuous and quantized series (integer
// values, many equal distances and equal vectors), for lengths around word edges, windows
// 0 ... 5, every norm, and K from one neighbour to as many as the fullest window allows.
TEST(NeighbourPlot, EqualsBruteForce) {
  unsigned seed = 1;
  for (std::size_t n : {63u, 64u, 65u, 127u, 129u}) {
    for (int levels : {0, 2, 6}) {
      for (std::size_t w = 0; w <= 5; ++w) {
        for (Norm norm : {Norm::euclidean, Norm::maximum, Norm::manhattan}) {
          const int m = 1 + static_cast<int>(seed % 3);
          const rpcover::PhaseSpace space = rpcover::embed(
              brute::random_series(n + 2 * static_cast<std::size_t>(m - 1), seed, levels), {m, 2});
          const std::size_t fewest = rpcover::fewest_candidates(space.size, w);
          for (std::size_t k : {std::size_t{1}, std::size_t{7}, fewest - (w == 0 ? 1 : 0)}) {
            SCOPED_TRACE("n=" + std::to_string(space.size) + " levels=" + std::to_string(levels) +
                         " w=" + std::to_string(w) + " m=" + std::to_string(m) + " norm=" +
                         std::string(rpcover::norm_name(norm)) + " k=" + std::to_string(k));
            const auto want = brute::neighbour_columns(space, k, norm, w);
            const rpcover::NeighbourPlot plot =
                rpcover::neighbour_plot(space, k, norm, w, 1 + static_cast<int>(seed % 4));
            ASSERT_EQ(plot.rows.size(), space.size * k);
            for (std::size_t j = 0; j < space.size; ++j) {
              const auto got = plot.column(j);
              ASSERT_TRUE(std::equal(got.begin(), got.end(), want[j].begin(), want[j].end()))
                  << "column " << j;
            }
          }
          ++seed;
        }
      }
    }
  }
}

// A column's packed bits are its neighbours and nothing else, the padding included.
TEST(NeighbourPlot, PackedColumnHoldsTheNeighbours) {
  const rpcover::PhaseSpace space = rpcover::embed(brute::random_series(70, 3), {2, 1});
  const rpcover::NeighbourPlot plot = rpcover::neighbour_plot(space, 5, Norm::euclidean, 2, 2);
  std::vector<unsigned char> packed(9, 0xFF);
  for (std::size_t j : {0u, 33u, 68u}) {
    rpcover::neighbour_column(plot, j, packed);
    std::size_t set = 0;
    const auto bit = [&](std::size_t i) { return (unsigned{packed[i / 8]} >> (i % 8)) & 1u; };
    for (std::size_t i = 0; i < 72; ++i) set += bit(i);
    EXPECT_EQ(set, 5u);
    for (std::uint32_t i : plot.column(j)) EXPECT_EQ(bit(i), 1u);
  }
}

// K of a local rate is round(q N), halves away from zero; bad K and q are refused by name.
TEST(NeighbourPlot, LocalRateRoundsAndBadAmountsAreRefused) {
  EXPECT_EQ(rpcover::neighbours_of_rate(0.025, 100, 1), 3u);  // 2.5 rounds up
  EXPECT_EQ(rpcover::neighbours_of_rate(0.024, 100, 1), 2u);
  EXPECT_EQ(rpcover::neighbours_of_rate(0.5, 9, 0), 5u);  // 4.5
  EXPECT_EQ(rpcover::fewest_candidates(10, 0), 10u);
  EXPECT_EQ(rpcover::fewest_candidates(10, 1), 9u);
  EXPECT_EQ(rpcover::fewest_candidates(10, 3), 5u);
  EXPECT_EQ(rpcover::fewest_candidates(10, 6), 0u);
  const struct {
    std::size_t k, n, w;
    const char* says;
  } bad[] = {{0, 10, 1, "1 or more"},
             {10, 10, 0, "below the 10 vectors"},
             {12, 10, 1, "below the 10 vectors"},
             {6, 10, 3, "exceed the 5 vectors"},
             {1, 10, 6, "exceed the 0 vectors"}};
  for (const auto& c : bad) {
    try {
      rpcover::check_neighbours(c.k, c.n, c.w);
      ADD_FAILURE() << c.k << " of " << c.n << " accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("neighbours"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  for (double q : {0.0, 1.0, -0.1, 1.5, std::nan("")}) {
    EXPECT_THROW(rpcover::neighbours_of_rate(q, 100, 1), std::invalid_argument) << q;
  }
  EXPECT_THROW(rpcover::neighbours_of_rate(0.004, 100, 1), std::invalid_argument);  // rounds to 0
  EXPECT_THROW(rpcover::neighbours_of_rate(0.999, 100, 1), std::invalid_argument);  // K = N
}

}  // namespace
