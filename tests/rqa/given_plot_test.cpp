/*
 * Checks the measures of a recurrence plot handed over as a packed bit matrix. Dense matrices go
 * through pack() into rqa_of_plot(), and the result is compared with the dense count or with rqa()
 * on the space the plot came from. The last test covers matrices and options that must be refused.
 */
#include "rqa/given_plot.hpp"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

#include "rqa/quantify.hpp"
#include "tests/rqa/dense_reference.hpp"
#include "tests/rqa/measures_check.hpp"

namespace {

using rpcover::BitMatrix;

// Packs a dense matrix into row words, with junk in the bits past the last column.
BitMatrix pack(const dense::Matrix& m) {
  BitMatrix b{m.rows, m.cols, {}};
  b.words.assign(m.rows * b.stride(), 0);
  for (std::size_t i = 0; i < m.rows; ++i) {
    for (std::size_t j = 0; j < m.cols; ++j) {
      // Column j sits in word j / 64 of its row, at bit j % 64: column 70 is bit 6 of the second
      // word.
      if (m.at(i, j)) b.words[i * b.stride() + j / 64] |= std::uint64_t{1} << (j % 64);
    }
    // With 65 columns this sets bits 1 to 63 of the row's last word. The dense matrix has no such
    // cells, so counting them would show up as a difference. The guard matters because at a
    // multiple of 64 the shift would be 0 and real cells would be overwritten.
    if (m.cols % 64) b.words[i * b.stride() + b.stride() - 1] |= ~std::uint64_t{0} << (m.cols % 64);
  }
  return b;
}

// Random square matrices around word edges, asymmetric and symmetric, against the dense count.
TEST(GivenPlot, EqualsDenseReferenceOnRandomMatrices) {
  std::mt19937 engine(2207);
  for (std::size_t n : {1u, 2u, 63u, 64u, 65u, 130u}) {
    for (double density : {0.1, 0.5, 0.9}) {
      for (bool symmetric : {false, true}) {
        dense::Matrix m{n, n, std::vector<char>(n * n)};
        std::bernoulli_distribution cell(density);
        for (std::size_t i = 0; i < n; ++i) {
          // A symmetric matrix draws only the cells from the main diagonal rightwards and mirrors
          // each one. An asymmetric one draws all n * n, so its two triangles differ and neither
          // can stand in for the other.
          for (std::size_t j = symmetric ? i : 0; j < n; ++j) {
            m.cells[i * n + j] = cell(engine);
            if (symmetric) m.cells[j * n + i] = m.cells[i * n + j];
          }
        }
        for (std::size_t w : {0u, 1u, 3u}) {
          for (std::size_t lmin : {1u, 2u, 3u}) {
            rpcover::RqaOptions options;
            options.theiler = w;
            options.lmin = options.vmin = lmin;
            check::same(rpcover::rqa_of_plot(pack(m), options), dense::measures(m, w, lmin, lmin),
                        "n " + std::to_string(n) + " density " + std::to_string(density) +
                            (symmetric ? " symmetric" : "") + " w " + std::to_string(w) + " lmin " +
                            std::to_string(lmin));
          }
        }
      }
    }
  }
}

// The library's own plot, given back, measures as rqa() does.
TEST(GivenPlot, OwnPlotGivesRqaMeasures) {
  std::mt19937 engine(91);
  for (int kind : {0, 1}) {
    const rpcover::PhaseSpace space =
        rpcover::embed(check::series(150, kind, engine), {.dimension = 2, .delay = 1});
    const rpcover::RecurrenceRule rule = check::rule(kind, engine);
    // The matrix comes from the dense reference for the same space and rule. It is 149 cells wide,
    // since 150 samples lose one to the embedding, so its rows also carry junk bits.
    const dense::Matrix m = dense::plot(space, space, rule);
    for (std::size_t w : {0u, 1u, 5u}) {
      rpcover::RqaOptions options;
      options.theiler = w;
      options.vmin = 3;
      options.threads = 2;
      check::same(rpcover::rqa_of_plot(pack(m), options), rpcover::rqa(space, rule, options),
                  "kind " + std::to_string(kind) + " w " + std::to_string(w), true);
    }
  }
}

TEST(GivenPlot, RefusesBadMatrices) {
  // Each matrix breaks one rule: `wide` has the words it needs but is not square, `empty` has no
  // cells, and `short_words` holds 2 words for 3 rows.
  const BitMatrix wide{3, 4, std::vector<std::uint64_t>(3)};
  const BitMatrix empty{0, 0, {}};
  const BitMatrix short_words{3, 3, std::vector<std::uint64_t>(2)};
  for (const BitMatrix& m : {wide, empty, short_words}) {
    EXPECT_THROW(rpcover::rqa_of_plot(m), std::invalid_argument);
  }
  rpcover::RqaOptions no_lines;
  no_lines.lmin = 0;
  // The one-cell matrix is well formed, which leaves the zero line minimum as the reason to
  // refuse.
  EXPECT_THROW(rpcover::rqa_of_plot({1, 1, {1}}, no_lines), std::invalid_argument);
}

}  // namespace
