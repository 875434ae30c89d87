#include "embedding/detail/nearest_neighbour.hpp"

#include <gtest/gtest.h>

#include "tests/embedding/brute_neighbours.hpp"

namespace {

using rpcover::Norm;
using rpcover::detail::nearest_neighbours;

struct Case {
  unsigned seed;
  int levels;  // 0: continuous values; otherwise integers 0 ... levels (ties)
  std::size_t length;
  int dimension;
  int delay;
  std::size_t theiler;
};

// The tree search equals the all-pairs scan bit for bit, index and distance, on continuous
// and quantized series (many ties and equal vectors), for every norm, with and without a
// Theiler window and with distance 0 passed over or not.
TEST(NearestNeighbour, EqualsBruteForce) {
  const Case cases[] = {
      {1, 0, 500, 1, 1, 1}, {2, 0, 600, 3, 2, 1}, {3, 0, 400, 7, 1, 5},
      {4, 3, 500, 1, 1, 1}, {5, 3, 500, 2, 3, 2}, {6, 2, 700, 4, 1, 1},
      {7, 1, 300, 6, 2, 3}, {8, 5, 257, 3, 1, 4}, {9, 0, 64, 2, 1, 30},
  };
  for (const Case& c : cases) {
    const std::vector<double> x = brute::random_series(c.length, c.seed, c.levels);
    const std::size_t count = c.length - static_cast<std::size_t>(c.dimension * c.delay);
    const rpcover::PhaseSpace whole = rpcover::embed(x, {c.dimension, c.delay});
    const rpcover::PhaseSpace space = rpcover::vector_range(whole, 0, count);
    for (Norm norm : {Norm::euclidean, Norm::maximum, Norm::manhattan}) {
      for (bool positive_only : {false, true}) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << " norm " << rpcover::norm_name(norm)
                                        << " positive_only " << positive_only);
        const std::vector<brute::Nearest> want =
            brute::nearest(space, norm, c.theiler, positive_only);
        const auto got = nearest_neighbours(whole, count, norm, c.theiler, positive_only, 3);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
          ASSERT_EQ(got[i].index, want[i].index) << "vector " << i;
          if (want[i].index != rpcover::detail::Neighbour::none) {
            ASSERT_EQ(got[i].distance, want[i].distance) << "vector " << i;
          }
        }
      }
    }
  }
}

// A constant series: every vector equals every other, so with distance 0 allowed the lowest
// index outside the window wins, and with it passed over there is no neighbour.
TEST(NearestNeighbour, EqualVectorsTakeTheLowestIndexOrNone) {
  const std::vector<double> x(40, 2.5);
  const rpcover::PhaseSpace space = rpcover::embed(x, {2, 1});
  const auto any = nearest_neighbours(space, 38, Norm::maximum, 3, false, 2);
  const auto positive = nearest_neighbours(space, 38, Norm::maximum, 3, true, 2);
  for (std::size_t i = 0; i < 38; ++i) {
    EXPECT_EQ(any[i].index, i < 3 ? i + 3 : 0) << i;
    EXPECT_EQ(positive[i].index, rpcover::detail::Neighbour::none) << i;
  }
}

// The same neighbours for one thread and for many, on a series large enough to give every
// worker blocks of queries.
TEST(NearestNeighbour, ThreadCountDoesNotChangeTheResult) {
  const std::vector<double> x = brute::random_series(20000, 11, 9);
  const rpcover::PhaseSpace space = rpcover::embed(x, {4, 1});
  const auto one = nearest_neighbours(space, 19996, Norm::euclidean, 2, false, 1);
  const auto many = nearest_neighbours(space, 19996, Norm::euclidean, 2, false, 8);
  for (std::size_t i = 0; i < one.size(); ++i) {
    ASSERT_EQ(one[i].index, many[i].index) << i;
    ASSERT_EQ(one[i].distance, many[i].distance) << i;
  }
}

}  // namespace
