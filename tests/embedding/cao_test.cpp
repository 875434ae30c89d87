#include "embedding/cao.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "tests/embedding/brute_neighbours.hpp"
#include "tests/embedding/lorenz.hpp"

namespace {

using rpcover::cao_dimension;
using rpcover::CaoOptions;

struct Means {
  std::size_t vectors = 0;
  double e = 0;
  double e_star = 0;
};

// Returns E(d) and E*(d) from an all-pairs scan for the nearest neighbour at positive distance.
Means brute_means(const std::vector<double>& x, int d, const CaoOptions& o) {
  const std::size_t count = x.size() - static_cast<std::size_t>(d * o.delay);
  const rpcover::PhaseSpace space = brute::first_vectors(x, d, o.delay, count);
  const rpcover::PhaseSpace longer = brute::first_vectors(x, d + 1, o.delay, count);
  const auto nearest = brute::nearest(space, o.norm, o.theiler, true);
  const auto plain = [&](double v) {
    return o.norm == rpcover::Norm::euclidean ? std::sqrt(v) : v;
  };
  Means m;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t n = nearest[i].index;
    if (n == static_cast<std::size_t>(-1)) continue;
    m.e += plain(rpcover::compared_distance(longer, i, longer, n, o.norm)) /
           plain(nearest[i].distance);
    const std::size_t shift = static_cast<std::size_t>(d * o.delay);
    m.e_star += std::abs(x[i + shift] - x[n + shift]);
    ++m.vectors;
  }
  m.e /= static_cast<double>(m.vectors);
  m.e_star /= static_cast<double>(m.vectors);
  return m;
}

// Every row equals the all-pairs reference exactly, on continuous and quantized series (whose
// equal vectors must be passed over), for every norm, delays and Theiler windows.
TEST(Cao, EqualsBruteForce) {
  struct Case {
    unsigned seed;
    int levels;
    CaoOptions options;
  };
  const Case cases[] = {
      {1, 0, {.max_dimension = 5}},
      {2, 3, {.delay = 2, .max_dimension = 4, .theiler = 3}},
      {3, 1, {.max_dimension = 5, .norm = rpcover::Norm::euclidean}},
      {4, 0, {.delay = 3, .max_dimension = 3, .theiler = 6, .norm = rpcover::Norm::manhattan}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    const std::vector<double> x = brute::random_series(400, c.seed, c.levels);
    const rpcover::CaoCurves got = cao_dimension(x, c.options);
    ASSERT_EQ(got.rows.size(), static_cast<std::size_t>(c.options.max_dimension));
    Means here = brute_means(x, 1, c.options);
    for (int d = 1; d <= c.options.max_dimension; ++d) {
      const Means next = brute_means(x, d + 1, c.options);
      const rpcover::CaoRow& row = got.rows[static_cast<std::size_t>(d - 1)];
      EXPECT_EQ(row.dimension, d);
      EXPECT_EQ(row.vectors, here.vectors) << d;
      EXPECT_EQ(row.e, here.e) << d;
      EXPECT_EQ(row.e_star, here.e_star) << d;
      EXPECT_EQ(row.e1, next.e / here.e) << d;
      EXPECT_EQ(row.e2, next.e_star / here.e_star) << d;
      here = next;
    }
  }
}

// On the Lorenz system E1 saturates from d = 3 on (as the literature has it) and E2 departs
// from 1 at low d; a constant series has no neighbour at positive distance, so E is NaN and
// nothing is suggested.
TEST(Cao, LorenzSaturatesAtThreeAndConstantSeriesHasNoSuggestion) {
  const rpcover::CaoCurves lorenz = cao_dimension(lorenz_x(10000), {.delay = 16});
  EXPECT_EQ(lorenz.suggested, 3);
  EXPECT_LT(lorenz.rows[0].e2, 0.5);

  const rpcover::CaoCurves flat = cao_dimension(std::vector<double>(30, 1.0), {.max_dimension = 3});
  EXPECT_EQ(flat.suggested, std::nullopt);
  EXPECT_EQ(flat.rows[0].vectors, 0u);
  EXPECT_TRUE(std::isnan(flat.rows[0].e1));
}

TEST(Cao, BadArgumentsNameTheParameter) {
  const std::vector<double> x = brute::random_series(50, 1);
  struct Case {
    std::size_t length;
    CaoOptions options;
    const char* message;
  };
  const Case cases[] = {
      {50, {.delay = 0}, "delay must be 1 or more"},
      {50, {.max_dimension = 0}, "max_dimension must be 1 or more"},
      {50, {.theiler = 0}, "theiler must be 1 or more"},
      {50, {.tolerance = 0}, "tolerance must be"},
      // Cao reaches one dimension beyond max_dimension: 4 * 3 + 2 * 1 samples are needed.
      {13, {.delay = 3, .max_dimension = 3}, "series of 13 samples is too short"},
  };
  for (const Case& c : cases) {
    const std::vector<double> series(x.begin(), x.begin() + static_cast<long>(c.length));
    EXPECT_THAT([&] { cao_dimension(series, c.options); },
                testing::ThrowsMessage<std::invalid_argument>(testing::HasSubstr(c.message)));
  }
  EXPECT_NO_THROW(cao_dimension(std::vector<double>(x.begin(), x.begin() + 14),
                                {.delay = 3, .max_dimension = 3}));
}

}  // namespace
