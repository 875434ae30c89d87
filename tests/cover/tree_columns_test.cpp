#include "cover/detail/tree_columns.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "phase/column_kernel.hpp"

namespace {

using namespace rpcover;
using rpcover::detail::TreeColumns;

// A space of `dim` coordinates on a grid of step `unit` around `offset`: many pairs at equal
// distances, so thresholds taken from pair distances meet cells exactly.
PhaseSpace grid_space(std::size_t n, std::size_t dim, double unit, double offset,
                      std::mt19937& engine) {
  std::uniform_int_distribution<int> grid(-6, 6);
  PhaseSpace s{n, dim, {}};
  for (std::size_t k = 0; k < n * dim; ++k) s.coordinates.push_back(offset + unit * grid(engine));
  return s;
}

// The tree's columns are the dense columns, with eps at a pair's distance and one ulp either
// side, for every norm and comparison, at small and large magnitudes and offsets.
TEST(TreeColumns, ColumnsAreTheDenseColumnsAtTheThresholdsEdges) {
  std::mt19937 engine(52);
  struct Scale {
    double unit, offset;
  };
  for (const Scale scale : {Scale{0.125, 0.0}, Scale{1e-90, 0.0}, Scale{1e90, 0.0},
                            Scale{1.0 / 64, 1e4}, Scale{0.3, -2.0}}) {
    for (std::size_t dim : {2u, 3u, 5u}) {
      const std::size_t n = 300;
      const PhaseSpace space = grid_space(n, dim, scale.unit, scale.offset, engine);
      for (Norm norm : {Norm::euclidean, Norm::maximum, Norm::manhattan}) {
        for (Comparison cmp : {Comparison::less, Comparison::less_equal}) {
          // The distance of a pair in the rule's units: the compared distance, unsquared for
          // the Euclidean norm where that is exact enough to sit on or beside the pair.
          const double d = compared_distance(space, 1, space, 2, norm);
          const double pair = norm == Norm::euclidean ? std::sqrt(d) : d;
          for (double eps : {pair, std::nextafter(pair, 0.0), std::nextafter(pair, HUGE_VAL),
                             2.5 * scale.unit}) {
            if (!(eps > 0)) continue;
            const RecurrenceRule rule{norm, cmp, eps};
            ASSERT_TRUE(TreeColumns::applies(space, rule));
            const TreeColumns tree(space, rule);
            std::vector<unsigned char> want(packed_column_bytes(n)), got(want.size(), 0xAB);
            for (std::size_t j : {std::size_t{0}, std::size_t{1}, std::size_t{2}, n / 2, n - 1}) {
              recurrence_column(space, j, rule, want);
              tree.column(j, got);
              ASSERT_EQ(got, want) << "unit " << scale.unit << " dim " << dim << " norm "
                                   << norm_name(norm) << " eps " << eps << " j " << j;
            }
          }
        }
      }
    }
  }
}

// The tree serves spaces of two or more coordinates whose coordinates and eps are finite, of
// magnitude in [1e-100, 1e100] (coordinates may be 0, -0 too): one coordinate (SortedColumns
// serves it), coordinates or an eps beyond those magnitudes, and infinities it leaves aside.
TEST(TreeColumns, AppliesToModerateSpacesOfSeveralCoordinates) {
  const RecurrenceRule rule{Norm::euclidean, Comparison::less, 0.5};
  const auto space = [](std::vector<double> values, std::size_t dim) {
    return PhaseSpace{values.size() / dim, dim, values};
  };
  EXPECT_TRUE(TreeColumns::applies(space({0, 1, -0.0, 2}, 2), rule));
  EXPECT_FALSE(TreeColumns::applies(space({0, 1, 2, 3}, 1), rule));
  EXPECT_FALSE(TreeColumns::applies(space({0, 1e150, 2, 3}, 2), rule));
  EXPECT_FALSE(TreeColumns::applies(space({0, 1e-150, 2, 3}, 2), rule));
  EXPECT_FALSE(
      TreeColumns::applies(space({0, std::numeric_limits<double>::infinity(), 2, 3}, 2), rule));
  EXPECT_FALSE(
      TreeColumns::applies(space({0, 1, 2, 3}, 2), {Norm::euclidean, Comparison::less, 1e-120}));
}

}  // namespace
