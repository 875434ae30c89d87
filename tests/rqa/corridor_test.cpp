// The corridor rule on every path that computes a plot, against a dense reference built from
// two plain rules: a cell is in the corridor when it is recurrent at the outer eps and not at
// the inner one.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "cover/detail/trial_columns.hpp"
#include "phase/column_kernel.hpp"
#include "phase/corridor_threshold.hpp"
#include "phase/plot_image.hpp"
#include "rqa/quantify.hpp"
#include "rqa/windowed.hpp"
#include "tests/rqa/dense_reference.hpp"
#include "tests/rqa/measures_check.hpp"

namespace {

using rpcover::Comparison;
using rpcover::EmbeddingOptions;
using rpcover::Norm;
using rpcover::PhaseSpace;
using rpcover::RecurrenceRule;
using rpcover::RqaOptions;

// The corridor plot from two plain rules, cell by cell.
dense::Matrix corridor_plot(const PhaseSpace& a, const PhaseSpace& b, const RecurrenceRule& rule) {
  const dense::Matrix outer = dense::plot(a, b, rpcover::outer_rule(rule));
  const dense::Matrix inner = dense::plot(a, b, rpcover::inner_rule(rule));
  dense::Matrix m = outer;
  // With both rules sharing norm and comparison, the inner plot lies within the outer one, so this
  // leaves just the ring between the edges.
  for (std::size_t k = 0; k < m.cells.size(); ++k) m.cells[k] = outer.cells[k] && !inner.cells[k];
  return m;
}

// A seeded series: real noise, small integers (distances tie with the integer edges) or a slow
// wander, whose nearby vectors make blocks the bounds settle empty, full at the inner edge, or
// full at the outer edge only.
std::vector<double> series(std::size_t n, int kind, std::mt19937& engine) {
  if (kind < 2) return check::series(n, kind, engine);
  std::vector<double> x(n);
  std::normal_distribution<double> step(0.0, 0.02);
  double v = 0;
  // Each value is the running sum of the steps, so neighbours differ by about 0.02 while the
  // spread after 100 steps is about 0.2. That puts distances on both sides of the edges
  // corridor_rule picks.
  for (double& value : x) value = v += step(engine);
  return x;
}

// A random corridor rule for a series of `kind`: integer edges for integer data.
RecurrenceRule corridor_rule(int kind, std::mt19937& engine) {
  RecurrenceRule r;
  // The casts rely on the three norms and the two comparisons having the values 0 to 2 and 0 to 1.
  r.norm = static_cast<Norm>(std::uniform_int_distribution<int>(0, 2)(engine));
  r.comparison = static_cast<Comparison>(std::uniform_int_distribution<int>(0, 1)(engine));
  if (kind == 1) {
    const int inner = std::uniform_int_distribution<int>(0, 2)(engine);
    r.eps_in = inner;
    // The outer edge is 1 or 2 above the inner one, so it lies in 1 to 4. Integer distances then
    // fall exactly on the edges, where < and <= give different cells.
    r.eps = inner + std::uniform_int_distribution<int>(1, 2)(engine);
    return r;
  }
  const double edges[] = {0, 1e-9, 0.02, 0.05, 0.15, 0.3, 0.6};
  const int a = std::uniform_int_distribution<int>(0, 5)(engine);
  // Drawing b from a + 1 on keeps the inner edge strictly below the outer one, as check_rule
  // requires. With a = 5, b can only be 6, the corridor 0.3:0.6.
  const int b = std::uniform_int_distribution<int>(a + 1, 6)(engine);
  r.eps_in = edges[a];
  r.eps = edges[b];
  return r;
}

std::string describe(std::size_t n, const EmbeddingOptions& e, const RecurrenceRule& r,
                     std::size_t w, int kind) {
  // The inner edge is dereferenced, so the rule must have one; corridor_rule sets it on both of
  // its return paths.
  return check::describe(n, e, r, w, 2, 2, kind) + " eps_in=" + std::to_string(*r.eps_in);
}

TEST(Corridor, EdgesFollowTheComparison) {
  // One coordinate at 0, 1, 2, 3: distances 0 to 3 from vector 0.
  const PhaseSpace space = rpcover::embed(std::vector<double>{0, 1, 2, 3});
  struct Case {
    Comparison comparison;
    double inner, outer;
    std::vector<bool> recurrent;  // with vector 0, at distance 0, 1, 2, 3
  };
  // Taking the inner plot out of the outer one turns the comparison round at the inner edge: <
  // keeps inner <= d < outer, and <= keeps inner < d <= outer. For 1:2 the first keeps distance 1
  // and the second distance 2.
  const Case cases[] = {
      {Comparison::less, 1, 2, {false, true, false, false}},
      {Comparison::less_equal, 1, 2, {false, false, true, false}},
      {Comparison::less, 0, 2, {true, true, false, false}},        // 0:B is the plain B under <
      {Comparison::less_equal, 0, 2, {false, true, true, false}},  // and leaves out 0 under <=
      {Comparison::less, 0.5, 3.5, {false, true, true, true}},     // the main diagonal is out
      {Comparison::less_equal, 2.5, 3, {false, false, false, true}},
  };
  for (Norm norm : {Norm::euclidean, Norm::maximum, Norm::manhattan}) {
    for (const Case& c : cases) {
      // The outer edge comes before the inner one in the rule, the reverse of the order in Case.
      const RecurrenceRule rule{norm, c.comparison, c.outer, c.inner};
      // With one coordinate the three norms agree, so vector i is at distance i from vector 0 and
      // one expected row serves them all.
      for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rpcover::is_recurrent(space, i, space, 0, rule), c.recurrent[i])
            << rpcover::norm_name(norm) << " " << rpcover::comparison_name(c.comparison) << " "
            << c.inner << ":" << c.outer << " d=" << i;
      }
    }
  }
}

TEST(Corridor, AutoPlotMeasuresMatchTheDenseReference) {
  std::mt19937 engine(2201);
  // The sizes sit just below, at and just above multiples of 64, where whole words end and partial
  // ones begin. Sizes 1 and 2 also meet windows w that leave no cell at all.
  const std::size_t sizes[] = {1, 2, 63, 64, 65, 127, 128, 129, 200};
  for (std::size_t n : sizes) {
    for (std::size_t w = 0; w <= 5; ++w) {
      for (int kind = 0; kind < 3; ++kind) {
        const EmbeddingOptions emb{std::uniform_int_distribution<int>(1, 3)(engine), 2};
        // An embedding uses up (dimension - 1) * delay values, so the series is made that much
        // longer to get exactly n vectors: dimension 3 with delay 2 needs n + 4 values.
        const std::size_t span = static_cast<std::size_t>((emb.dimension - 1) * emb.delay);
        const PhaseSpace space = rpcover::embed(series(n + span, kind, engine), emb);
        const RecurrenceRule rule = corridor_rule(kind, engine);
        RqaOptions options;
        options.theiler = w;
        // The thread count runs 1, 2, 3, 1, 2, 3 as w goes from 0 to 5, and the measures must not
        // depend on it.
        options.threads = 1 + static_cast<int>(w % 3);
        check::same(rpcover::rqa(space, rule, options),
                    dense::measures(corridor_plot(space, space, rule), w, 2, 2),
                    describe(n, emb, rule, w, kind));
      }
    }
  }
}

TEST(Corridor, CrossJointAndWindowedMeasuresMatchTheDenseReference) {
  std::mt19937 engine(2202);
  const std::size_t sizes[][2] = {{1, 1}, {64, 64}, {65, 63}, {130, 129}, {70, 200}};
  for (const auto& size : sizes) {
    for (int kind = 0; kind < 3; ++kind) {
      const EmbeddingOptions emb{2, 1};
      const PhaseSpace a = rpcover::embed(series(size[0] + 1, kind, engine), emb);
      const PhaseSpace b = rpcover::embed(series(size[1] + 1, kind, engine), emb);
      const RecurrenceRule rule = corridor_rule(kind, engine);
      const std::size_t w = static_cast<std::size_t>(kind);
      const std::string context = describe(size[0], emb, rule, w, kind);
      RqaOptions options;
      options.theiler = w;
      check::same(rpcover::cross_rqa(a, b, rule, options),
                  dense::measures(corridor_plot(a, b, rule), w, 2, 2), context + " cross");
      // The joint plot combines two plots cell by cell and the windows are cut from a square plot,
      // so only the sizes 1 and 64 go on from here.
      if (size[0] != size[1]) continue;
      const RecurrenceRule other = corridor_rule(kind, engine);
      check::same(rpcover::joint_rqa(a, rule, b, other, options),
                  dense::measures(
                      dense::joint(corridor_plot(a, a, rule), corridor_plot(b, b, other)), w, 2, 2),
                  context + " joint");
      // The window is half the vectors, rounded up, and the step a third of it, so windows
      // overlap: 64 vectors give window 32 and step 10. For one vector the third is 0, and max
      // keeps the step at 1.
      const std::size_t window = (a.size + 1) / 2, step = std::max<std::size_t>(1, window / 3);
      for (const rpcover::WindowMeasures& part :
           rpcover::windowed_rqa(a, rule, window, step, options)) {
        // Each window must measure like a plot of its own vectors alone, with lines cut at the
        // window's border.
        const PhaseSpace sub = rpcover::vector_range(a, part.start, window);
        check::same(part.measures, dense::measures(corridor_plot(sub, sub, rule), w, 2, 2),
                    context + " window at " + std::to_string(part.start));
      }
    }
  }
}

// Column j of the reference, packed as the column kernels pack it.
std::vector<unsigned char> reference_column(const dense::Matrix& m, std::size_t j) {
  std::vector<unsigned char> packed(rpcover::packed_column_bytes(m.rows));
  for (std::size_t i = 0; i < m.rows; ++i) {
    // Row i is bit i % 8 of byte i / 8, so row 10 sets the value 4 in byte 1. Bits past the last
    // row stay 0, and since whole vectors are compared, the library's columns must leave them 0
    // too.
    if (m.at(i, j)) packed[i / 8] = static_cast<unsigned char>(packed[i / 8] | (1u << (i % 8)));
  }
  return packed;
}

TEST(Corridor, CoverColumnsMatchTheDenseReference) {
  using rpcover::detail::TrialColumns;
  using rpcover::detail::TrialMethod;
  std::mt19937 engine(2203);
  for (std::size_t n : {1u, 31u, 64u, 65u, 150u}) {
    for (int kind = 0; kind < 3; ++kind) {
      // One coordinate takes the sorted methods' fallback, two the k-d tree.
      for (int m = 1; m <= 2; ++m) {
        const PhaseSpace space =
            rpcover::embed(series(n + static_cast<std::size_t>(m - 1), kind, engine), {m, 1});
        const RecurrenceRule rule = corridor_rule(kind, engine);
        const dense::Matrix want = corridor_plot(space, space, rule);
        const std::string context = describe(n, {m, 1}, rule, 0, kind);
        // One buffer serves all methods and columns of a plot, so each call has to overwrite what
        // the column before it left, zero bits included.
        std::vector<unsigned char> packed(rpcover::packed_column_bytes(n));
        for (TrialMethod method :
             {TrialMethod::dense, TrialMethod::sorted_bits, TrialMethod::runs}) {
          const TrialColumns columns(space, rule, method);
          for (std::size_t j = 0; j < n; ++j) {
            columns.column(static_cast<int>(j), packed);
            ASSERT_EQ(packed, reference_column(want, j)) << context << " j=" << j;
            rpcover::recurrence_column(space, j, rule, packed);
            ASSERT_EQ(packed, reference_column(want, j)) << context << " kernel j=" << j;
          }
        }
      }
    }
  }
}

// Expects the picture at one pixel a cell to be black exactly at the reference's cells.
void expect_picture(const rpcover::PlotImage& image, const dense::Matrix& want,
                    const std::string& context) {
  // The pixel formula below holds only with one pixel for each cell. A failed ASSERT leaves this
  // helper but not the test that called it.
  ASSERT_EQ(image.block, 1u) << context;
  ASSERT_EQ(image.cell, 1u) << context;
  for (std::size_t i = 0; i < want.rows; ++i) {
    for (std::size_t j = 0; j < want.cols; ++j) {
      // The first index i runs to the right and the second index j upwards, while image rows are
      // stored from the top. Cell (2, 0) is therefore the third pixel of the bottom row.
      const std::uint8_t grey = image.grey[(image.height - 1 - j) * image.pixels + i];
      ASSERT_EQ(grey == 0, want.at(i, j)) << context << " i=" << i << " j=" << j;
    }
  }
}

TEST(Corridor, PicturesMatchTheDenseReference) {
  std::mt19937 engine(2204);
  for (std::size_t n : {1u, 63u, 64u, 65u, 130u}) {
    for (int kind = 0; kind < 3; ++kind) {
      // Both series have n + 1 values and so give n vectors each, which the joint picture needs to
      // pair its cells.
      const PhaseSpace a = rpcover::embed(series(n + 1, kind, engine), {2, 1});
      const PhaseSpace b = rpcover::embed(series(n + 1, kind, engine), {2, 1});
      const RecurrenceRule rule = corridor_rule(kind, engine);
      const RecurrenceRule other = corridor_rule(kind, engine);
      const std::string context = describe(n, {2, 1}, rule, 0, kind);
      expect_picture(rpcover::plot_image(a, rule, n, 2), corridor_plot(a, a, rule), context);
      expect_picture(rpcover::cross_plot_image(a, b, rule, n, 2), corridor_plot(a, b, rule),
                     context + " cross");
      expect_picture(rpcover::joint_plot_image(a, rule, b, other, n, 2),
                     dense::joint(corridor_plot(a, a, rule), corridor_plot(b, b, other)),
                     context + " joint");
    }
  }
}

TEST(Corridor, BadEdgesAreRejected) {
  const PhaseSpace space = rpcover::embed(std::vector<double>{0, 1, 2});
  // Against the outer edge 1.0 these are negative, equal, larger, NaN and infinite. NaN makes
  // every ordered comparison false, so a test for inner >= eps alone would let it through.
  for (double inner : {-0.5, 1.0, 2.0, std::nan(""), HUGE_VAL}) {
    const RecurrenceRule rule{Norm::euclidean, Comparison::less, 1.0, inner};
    EXPECT_THROW(rpcover::check_rule(rule), std::invalid_argument) << inner;
    EXPECT_THROW(rpcover::rqa(space, rule), std::invalid_argument) << inner;
  }
  // This corridor is valid, yet the sweep over several thresholds and the sorted runs must refuse
  // it rather than ignore its inner edge.
  const RecurrenceRule good{Norm::euclidean, Comparison::less, 1.0, 0.5};
  const std::vector<double> eps = {0.5, 1.5};
  EXPECT_THROW(rpcover::rqa_thresholds(space, good, eps), std::invalid_argument);
  EXPECT_THROW(rpcover::SortedColumns(space).run(0, good), std::invalid_argument);
}

TEST(Corridor, ParsesWrittenEdges) {
  const rpcover::Threshold t = rpcover::parse_corridor("0.1:2.5e-1");
  EXPECT_EQ(t.mode, rpcover::ThresholdMode::corridor);
  // The comparison is exact, so the parser has to round 0.1 to the same double as the compiler
  // does.
  EXPECT_EQ(t.inner, 0.1);
  EXPECT_EQ(t.value, 0.25);
  EXPECT_EQ(rpcover::parse_corridor("0:1").inner, 0.0);
  // The list covers missing parts, edges in the wrong order or equal, a negative edge, text, a
  // third part, a blank before the colon, and edges that are not finite.
  for (const char* bad : {"", ":", "1", "1:", ":1", "2:1", "1:1", "-1:1", "a:1", "1:2:3", "0.1 :1",
                          "0:inf", "nan:1"}) {
    EXPECT_THROW(rpcover::parse_corridor(bad), std::invalid_argument) << bad;
  }
  EXPECT_EQ(rpcover::corridor_problem(2, 1), "2:1 is not a corridor A:B with 0 <= A < B");
  // An empty string means the edges are fine, and an inner edge of 0 is allowed.
  EXPECT_EQ(rpcover::corridor_problem(0, 1), "");
}

}  // namespace
