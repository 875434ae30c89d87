#include "rqa/neighbour_rqa.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tests/embedding/brute_neighbours.hpp"
#include "tests/phase/neighbour_reference.hpp"
#include "tests/rqa/dense_reference.hpp"
#include "tests/rqa/measures_check.hpp"

namespace {

using rpcover::Norm;

// Returns the dense plot of the reference neighbour lists: cell (i, j) set for i among the
// neighbours of column j.
dense::Matrix dense_neighbours(const rpcover::PhaseSpace& space, std::size_t k, Norm norm,
                               std::size_t w) {
  dense::Matrix m{space.size, space.size, std::vector<char>(space.size * space.size, 0)};
  const auto columns = brute::neighbour_columns(space, k, norm, w);
  for (std::size_t j = 0; j < space.size; ++j) {
    for (std::size_t i : columns[j]) m.cells[i * space.size + j] = 1;
  }
  return m;
}

// Every measure, histogram and diagonal rate of the plot equals the dense reference counted on
// the whole (asymmetric) matrix: continuous and quantized series, lengths around word edges,
// windows 0 ... 5, every norm, several K and line minima, threads from 1 to 4.
TEST(NeighbourRqa, MatchesTheDenseReference) {
  std::mt19937 engine(2026);
  unsigned seed = 100;
  for (std::size_t n : {63u, 64u, 65u, 127u, 129u, 200u}) {
    for (std::size_t w = 0; w <= 5; ++w) {
      for (Norm norm : {Norm::euclidean, Norm::maximum, Norm::manhattan}) {
        const int levels = seed % 2 == 0 ? 0 : 4;
        const int m = 1 + static_cast<int>(seed % 3);
        const rpcover::PhaseSpace space = rpcover::embed(
            brute::random_series(n + static_cast<std::size_t>(m - 1), seed, levels), {m, 1});
        const std::size_t k = std::uniform_int_distribution<std::size_t>(1, space.size / 4)(engine);
        rpcover::RqaOptions options;
        options.lmin = 1 + seed % 3;
        options.vmin = 1 + (seed / 3) % 3;
        options.threads = 1 + static_cast<int>(seed % 4);
        const std::string context = "n=" + std::to_string(space.size) + " w=" + std::to_string(w) +
                                    " k=" + std::to_string(k) +
                                    " norm=" + std::string(rpcover::norm_name(norm)) +
                                    " levels=" + std::to_string(levels);
        const rpcover::NeighbourPlot plot = rpcover::neighbour_plot(space, k, norm, w, 2);
        check::same(
            rpcover::neighbour_rqa(plot, options),
            dense::measures(dense_neighbours(space, k, norm, w), w, options.lmin, options.vmin),
            context);
        ++seed;
      }
    }
  }
}

// A series that repeats makes long diagonal lines on both sides of the main diagonal, which a
// count of one triangle would halve; the smallest plot of two vectors holds one cell a column.
TEST(NeighbourRqa, PeriodicAndSmallestPlotsMatchTheDenseReference) {
  std::vector<double> x(300);
  for (std::size_t t = 0; t < x.size(); ++t) x[t] = std::sin(0.3 * static_cast<double>(t));
  const rpcover::PhaseSpace periodic = rpcover::embed(x, {2, 3});
  const rpcover::PhaseSpace two = rpcover::embed(std::vector<double>{0.0, 1.0});
  for (const auto& [space, k, w] : {std::tuple{&periodic, std::size_t{6}, std::size_t{1}},
                                    std::tuple{&periodic, std::size_t{20}, std::size_t{4}},
                                    std::tuple{&two, std::size_t{1}, std::size_t{0}},
                                    std::tuple{&two, std::size_t{1}, std::size_t{1}}}) {
    const rpcover::NeighbourPlot plot = rpcover::neighbour_plot(*space, k, Norm::euclidean, w, 3);
    const rpcover::RqaMeasures got = rpcover::neighbour_rqa(plot);
    check::same(got, dense::measures(dense_neighbours(*space, k, Norm::euclidean, w), w, 2, 2),
                "n=" + std::to_string(space->size) + " k=" + std::to_string(k));
    EXPECT_EQ(got.recurrent, k * space->size);
  }
}

}  // namespace
