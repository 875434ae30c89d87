/*
 * Checks error counts taken from a plot of k nearest neighbours per vector against a direct search
 * on a dense matrix. Each pass embeds a random series and builds the same neighbour relation
 * twice, as a matrix from reference lists and as the library's plot. Trials drawn from one set of
 * options are then counted on both. A single running seed picks the norm, k, ties and threads, so
 * reordering the loops changes which combinations run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cover/cover_estimate.hpp"
#include "recurrence/error_count.hpp"
#include "tests/embedding/brute_neighbours.hpp"
#include "tests/phase/neighbour_reference.hpp"

namespace {

using rpcover::Norm;

// Every trial's count on the plot of fixed neighbours equals the search on its dense matrix,
// built from the reference neighbour lists (asymmetric: a row of the target is not its column),
// for several lengths around byte edges, windows, norms, input counts and thread counts; the
// batched range equals the whole.
TEST(NeighbourCover, CountsEqualTheSearchOnTheDenseMatrix) {
  unsigned seed = 7;
  for (std::size_t n : {63u, 64u, 65u, 129u}) {
    for (std::size_t w : {0u, 1u, 3u}) {
      const Norm norm = seed % 2 == 0 ? Norm::euclidean : Norm::maximum;
      // Dimension 2 at delay 1 uses up one sample, so n + 1 samples leave exactly n vectors. The
      // seed starts at 7 and rises once per window, so its multiples of 3 fall on w = 3, where
      // values are rounded to 0 to 3 to create ties.
      const rpcover::PhaseSpace space =
          rpcover::embed(brute::random_series(n + 1, seed, seed % 3 == 0 ? 3 : 0), {2, 1});
      const std::size_t k = 1 + seed % 9;
      RecurrenceMatrix matrix = RecurrenceMatrix::Zero(static_cast<Eigen::Index>(space.size),
                                                       static_cast<Eigen::Index>(space.size));
      const auto columns = brute::neighbour_columns(space, k, norm, w);
      for (std::size_t j = 0; j < space.size; ++j) {
        for (std::size_t i : columns[j]) {
          // Column j holds the neighbours of j; swapped indices would give the transposed
          // relation.
          matrix(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j)) = true;
        }
      }
      const rpcover::NeighbourPlot plot = rpcover::neighbour_plot(space, k, norm, w, 2);
      for (int inputs : {0, 3, 20}) {
        rpcover::CoverOptions options;
        options.inputs = inputs;
        options.trials = 40;
        options.seed = seed;
        options.threads = 1 + static_cast<int>(seed % 3);
        SCOPED_TRACE("n=" + std::to_string(space.size) + " w=" + std::to_string(w) +
                     " k=" + std::to_string(k) + " inputs=" + std::to_string(inputs));
        const std::vector<rpcover::CoverTrial> trials =
            rpcover::draw_cover_trials(space.size, options);
        // The call takes the options, not the drawn trials, so index t matches only if both derive
        // the same trials from them.
        const std::vector<std::uint32_t> counts =
            rpcover::count_cover_range(plot, options, 0, trials.size());
        ASSERT_EQ(counts.size(), trials.size());
        std::int64_t nonzero = 0;
        for (std::size_t t = 0; t < trials.size(); ++t) {
          const int want = search_error_count(matrix, trials[t].inputs, trials[t].target);
          EXPECT_EQ(counts[t], static_cast<std::uint32_t>(want)) << "trial " << t;
          nonzero += want != 0;
        }
        // Guards against a pass in which both sides agree merely because every count is zero.
        if (inputs == 3) {
          EXPECT_GT(nonzero, 0);
        }
        const std::vector<std::uint32_t> tail = rpcover::count_cover_range(plot, options, 25, 40);
        EXPECT_EQ(tail, std::vector<std::uint32_t>(counts.begin() + 25, counts.end()));
        const rpcover::CoverResult whole = rpcover::cover_error(plot, options);
        EXPECT_EQ(whole.n, space.size);
        EXPECT_EQ(whole.mean_error,
                  rpcover::summarize_counts(space.size, counts, options).mean_error);
      }
      ++seed;
    }
  }
}

}  // namespace
