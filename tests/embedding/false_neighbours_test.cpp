/*
 * Checks the shares of false nearest neighbours per embedding dimension, the dimension suggested
 * from them, and the rejection of bad arguments. The reference pairs each vector with its nearest
 * one at dimension m, then asks how far the two part once coordinate m + 1 is added. Small random
 * series are compared with it row by row, while a long Lorenz series and white noise test only the
 * suggestion and bounds on the shares. The last test walks through invalid options and pins the
 * shortest accepted series.
 */
#include "embedding/false_neighbours.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

#include "tests/embedding/brute_neighbours.hpp"
#include "tests/embedding/lorenz.hpp"

namespace {

using rpcover::false_nearest_neighbours;
using rpcover::FalseNeighbourOptions;

// Returns the row at m of the false-neighbour shares, from an all-pairs neighbour scan.
rpcover::FalseNeighbourRow brute_row(const std::vector<double>& x, int m,
                                     const FalseNeighbourOptions& o) {
  // Only vectors with a further sample m * delay ahead take part: 400 samples at m = 3 and delay 3
  // leave 391. Both embeddings are cut to this count, so a neighbour index found at m is also
  // valid at m + 1.
  const std::size_t count = x.size() - static_cast<std::size_t>(m * o.delay);
  const rpcover::PhaseSpace space = brute::first_vectors(x, m, o.delay, count);
  const rpcover::PhaseSpace longer = brute::first_vectors(x, m + 1, o.delay, count);
  // Distance 0 is allowed here. The index is used below without a check for none, so every vector
  // needs a partner at least theiler away; the cases have 391 or more vectors and windows of at
  // most 7.
  const auto nearest = brute::nearest(space, o.norm, o.theiler, false);
  double mean = 0;
  for (double v : x) mean += v;
  mean /= static_cast<double>(x.size());
  double squares = 0;
  for (double v : x) squares += (v - mean) * (v - mean);
  // Standard deviation of the whole series, divided by N rather than N - 1, including samples that
  // start no counted vector.
  const double spread = std::sqrt(squares / static_cast<double>(x.size()));
  // Compared distances are squared for the Euclidean norm, and the tolerances apply to plain ones.
  const auto plain = [&](double d) {
    return o.norm == rpcover::Norm::euclidean ? std::sqrt(d) : d;
  };
  std::size_t far = 0, big = 0, either = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t j = nearest[i].index;
    const double gap = std::abs(x[i + static_cast<std::size_t>(m * o.delay)] -
                                x[j + static_cast<std::size_t>(m * o.delay)]);
    // Multiplying instead of dividing by the distance keeps identical vectors well defined: the
    // limit is then 0, so any positive gap counts as false and a gap of 0 does not.
    const bool a = gap > o.r_tol * plain(nearest[i].distance);
    const bool b =
        plain(rpcover::compared_distance(longer, i, longer, j, o.norm)) > o.a_tol * spread;
    far += a;
    big += b;
    // A vector failing both criteria counts once, so the combined share can be less than the sum
    // of the other two.
    either += a || b;
  }
  const double n = static_cast<double>(count);
  return {m, count, static_cast<double>(far) / n, static_cast<double>(big) / n,
          static_cast<double>(either) / n};
}

// Every row equals the all-pairs reference exactly, on continuous and quantized series (ties
// and R_m = 0), for other tolerances, norms, delays and Theiler windows.
TEST(FalseNeighbours, EqualsBruteForce) {
  struct Case {
    unsigned seed;
    int levels;
    FalseNeighbourOptions options;
  };
  const Case cases[] = {
      {1, 0, {.max_dimension = 5}},
      {2, 4, {.delay = 2, .max_dimension = 4, .theiler = 3}},
      {3, 2, {.max_dimension = 6, .r_tol = 3, .a_tol = 0.5, .norm = rpcover::Norm::maximum}},
      {4,
       0,
       {.delay = 3,
        .max_dimension = 3,
        .r_tol = 1.5,
        .theiler = 7,
        .norm = rpcover::Norm::manhattan}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    // Rounded series hold many equally near vectors, and the gap depends on which is chosen. The
    // reference keeps the lowest index, so the library's choice has to lead to the same counts.
    const std::vector<double> x = brute::random_series(400, c.seed, c.levels);
    const rpcover::FalseNeighbours got = false_nearest_neighbours(x, c.options);
    ASSERT_EQ(got.rows.size(), static_cast<std::size_t>(c.options.max_dimension));
    for (int m = 1; m <= c.options.max_dimension; ++m) {
      const rpcover::FalseNeighbourRow want = brute_row(x, m, c.options);
      const rpcover::FalseNeighbourRow& row = got.rows[static_cast<std::size_t>(m - 1)];
      EXPECT_EQ(row.dimension, m);
      EXPECT_EQ(row.vectors, want.vectors) << m;
      EXPECT_EQ(row.distance_share, want.distance_share) << m;
      EXPECT_EQ(row.size_share, want.size_share) << m;
      EXPECT_EQ(row.share, want.share) << m;
    }
  }
}

// On the Lorenz system, at the delay of the first minimum of the mutual information, the
// false neighbours vanish at m = 3 (where the literature puts it); on white noise they never
// fall below the threshold, so nothing is suggested.
TEST(FalseNeighbours, SuggestsThreeForLorenzAndNothingForNoise) {
  const rpcover::FalseNeighbours lorenz = false_nearest_neighbours(lorenz_x(10000), {.delay = 16});
  EXPECT_EQ(lorenz.suggested, 3);
  // Row 1 is m = 2, which must still show false neighbours for the suggestion of 3 to mean
  // anything.
  EXPECT_GT(lorenz.rows[1].share, 0.01);

  std::mt19937 engine(3);
  std::normal_distribution<double> normal;
  std::vector<double> noise(10000);
  for (double& v : noise) v = normal(engine);
  const rpcover::FalseNeighbours white = false_nearest_neighbours(noise, {.delay = 1});
  EXPECT_EQ(white.suggested, std::nullopt);
  for (const auto& row : white.rows) EXPECT_GE(row.share, 0.1) << row.dimension;
}

TEST(FalseNeighbours, BadArgumentsNameTheParameter) {
  const std::vector<double> x = brute::random_series(50, 1);
  std::vector<double> with_nan = x;
  with_nan[7] = std::nan("");
  struct Case {
    std::vector<double> series;
    FalseNeighbourOptions options;
    const char* message;
  };
  // With delay 5 and dimension 10 the reach is 50 samples, leaving no vector. With theiler 21, 40
  // vectors remain, but one in the middle has no other more than 20 away.
  const Case cases[] = {
      {x, {.delay = 0}, "delay must be 1 or more"},
      {x, {.max_dimension = 0}, "max_dimension must be 1 or more"},
      {x, {.theiler = 0}, "theiler must be 1 or more"},
      {x, {.r_tol = 0}, "r_tol must be"},
      {x, {.a_tol = -1}, "a_tol must be"},
      {x, {.threshold = 0}, "threshold must lie in (0, 1]"},
      {x, {.threshold = 1.5}, "threshold must lie in (0, 1]"},
      {x, {.delay = 5, .max_dimension = 10}, "series of 50 samples is too short"},
      {x,
       {.max_dimension = 10, .theiler = 21},
       "too short for max_dimension 10, delay 1 and theiler 21"},
      {with_nan, {}, "series index 7 is not finite"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT([&] { false_nearest_neighbours(c.series, c.options); },
                testing::ThrowsMessage<std::invalid_argument>(testing::HasSubstr(c.message)));
  }
  // The longest series that is still too short, and one sample more.
  EXPECT_THROW(
      false_nearest_neighbours(brute::random_series(12, 1), {.max_dimension = 3, .theiler = 5}),
      std::invalid_argument);
  // With 13 samples, 10 vectors remain and indices 4 and 5 each have one exactly 5 away (9 and 0).
  // With 12, 9 remain and index 4 reaches only 4 either way. The vector count must therefore be at
  // least twice theiler.
  EXPECT_NO_THROW(
      false_nearest_neighbours(brute::random_series(13, 1), {.max_dimension = 3, .theiler = 5}));
}

}  // namespace
