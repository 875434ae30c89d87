/*
 * Checks how delay embedding turns one or more series into a set of vectors, and how a run of
 * those vectors is copied out. The expected values are worked out from the input series by index
 * and read back through the coordinate-major layout, in which each coordinate is an array over the
 * vectors. The last test feeds bad options and columns and compares the whole exception message.
 */
#include "phase/phase_space.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using rpcover::EmbeddingOptions;
using rpcover::PhaseSpace;

// Coordinate c of vector i, read through the coordinate-major layout.
double at(const PhaseSpace& space, std::size_t i, std::size_t c) { return space.coordinate(c)[i]; }

TEST(PhaseSpace, DelayVectorsOfSeveralColumnsAreJoinedPerVector) {
  const std::vector<double> x = {0, 1, 2, 3, 4, 5, 6};
  const std::vector<double> y = {10, 11, 12, 13, 14, 15, 16};
  const std::span<const double> columns[] = {x, y};
  const PhaseSpace space = rpcover::embed(std::span<const std::span<const double>>(columns),
                                          EmbeddingOptions{.dimension = 3, .delay = 2});
  ASSERT_EQ(space.size, 3u);  // 7 - (3 - 1) * 2
  ASSERT_EQ(space.dimension, 6u);
  // Vector i holds the three delayed samples of x and then those of y: for i = 1 it is (1, 3, 5,
  // 11, 13, 15).
  for (std::size_t i = 0; i < space.size; ++i) {
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(at(space, i, k), x[i + 2 * k]);
      EXPECT_EQ(at(space, i, 3 + k), y[i + 2 * k]);
    }
  }
}

TEST(PhaseSpace, VectorRangeCopiesEveryCoordinateOfItsVectors) {
  const std::vector<double> x = {0, 1, 2, 3, 4, 5, 6, 7};
  const PhaseSpace space = rpcover::embed(x, EmbeddingOptions{.dimension = 2, .delay = 3});
  // The arguments are the first vector and the count, so this takes vectors 2 to 4 of the 5 that 8
  // samples give; the second coordinate starts at x[5] because the delay is 3.
  const PhaseSpace part = rpcover::vector_range(space, 2, 3);
  ASSERT_EQ(part.size, 3u);
  ASSERT_EQ(part.dimension, 2u);
  for (std::size_t i = 0; i < part.size; ++i) {
    EXPECT_EQ(at(part, i, 0), x[2 + i]);
    EXPECT_EQ(at(part, i, 1), x[5 + i]);
  }
  // The start may equal the size when the count is 0, but 4 + 2 runs past the 5 vectors, and a
  // start of 6 is refused even for an empty range.
  EXPECT_EQ(rpcover::vector_range(space, space.size, 0).size, 0u);
  EXPECT_THROW(rpcover::vector_range(space, 4, 2), std::out_of_range);
  EXPECT_THROW(rpcover::vector_range(space, 6, 0), std::out_of_range);
}

TEST(PhaseSpace, BadEmbeddingsAreRefusedWithTheParameterNamed) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> four = {0, 1, 2, 3};
  const std::vector<double> three = {0, 1, 2};
  const std::vector<double> holed = {0, 1, nan, 3};
  struct Case {
    std::vector<std::vector<double>> columns;
    EmbeddingOptions options;
    std::string message;
  };
  const Case cases[] = {
      {{four}, {.dimension = 0, .delay = 1}, "dimension must be 1 or more"},
      {{four}, {.dimension = 1, .delay = 0}, "delay must be 1 or more"},
      {{four, holed}, {}, "column 2, index 2 is not finite"},
      {{four, three}, {}, "column 2 has 3 samples, column 1 has 4"},
      {{four},
       {.dimension = 3, .delay = 2},
       "series of 4 samples is too short for dimension 3 and delay 2"},
      {{{}}, {}, "series of 0 samples is too short for dimension 1 and delay 1"},
      {{}, {}, "columns must hold at least one column"},
  };
  for (const Case& c : cases) {
    std::vector<std::span<const double>> views(c.columns.begin(), c.columns.end());
    try {
      rpcover::embed(std::span<const std::span<const double>>(views), c.options);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // The shortest series that still gives one vector.
  EXPECT_EQ(rpcover::embed(four, EmbeddingOptions{.dimension = 2, .delay = 3}).size, 1u);
}

}  // namespace
