/*
 * Checks the recurrence measures of single, cross and joint plots. Seeded or fixed series are
 * embedded into phase spaces, the library measures them, and check::same compares the result with
 * a dense reference or with another library run using fewer thresholds or threads. Two tests
 * instead pin numbers for a 14-value series, and the last two cover rejected arguments and
 * progress reports. Within a test one random engine feeds all the cases, so adding, dropping or
 * reordering a draw changes the inputs of the cases after it.
 */
#include "rqa/quantify.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/rqa/dense_reference.hpp"
#include "tests/rqa/measures_check.hpp"

namespace {

using rpcover::Comparison;
using rpcover::EmbeddingOptions;
using rpcover::Norm;
using rpcover::PhaseSpace;
using rpcover::RecurrenceRule;
using rpcover::RqaMeasures;
using rpcover::RqaOptions;

// Values near 0, 1 and 2, so that eps 0.25 joins 0 with 0.2 but not 0.1 with 1. The numbers
// expected by both worked examples depend on these values, and the bad-argument test depends on
// there being 14 of them.
const std::vector<double> kExample = {0,    0.1, 0.2,  1,   2,   2.1, 2.15,
                                      1.05, 0,   0.05, 0.1, 1.1, 2,   2.05};

// The options are left out, so this also pins the defaults: a Theiler window of 1 and minimum line
// lengths of 2.
TEST(Quantify, WorkedExampleWithTheilerWindowOne) {
  const PhaseSpace space = rpcover::embed(kExample);
  const RqaMeasures m = rpcover::rqa(space, {Norm::euclidean, Comparison::less, 0.25});
  EXPECT_EQ(m.recurrent, 56u);
  // The window of 1 drops the main diagonal: 14 * 14 - 14 = 182 cells. RR is then 56 / 182 =
  // 0.307692.
  EXPECT_EQ(m.cells, 182u);
  EXPECT_NEAR(m.RR, 0.307692, 1e-6);
  // 36 of the 56 recurrent cells lie on diagonal lines of length 2 or more. There are 14 such
  // lines, so L = 36 / 14 = 2.571429.
  EXPECT_NEAR(m.DET, 36.0 / 56, 1e-12);
  EXPECT_NEAR(m.L, 2.571429, 1e-6);
  EXPECT_EQ(m.Lmax, 6u);
  // The entropy uses the natural logarithm. The 14 lines are 12 of length 2 and 2 of length 6, so
  // -(12/14) ln(12/14) - (2/14) ln(2/14) = 0.132 + 0.278 = 0.410.
  EXPECT_NEAR(m.ENTR, 0.410116, 1e-6);
  // 42 of the 56 cells lie on vertical lines of length 2 or more; with 17 such lines, TT = 42 / 17
  // = 2.470588.
  EXPECT_NEAR(m.LAM, 0.75, 1e-12);
  EXPECT_NEAR(m.TT, 2.470588, 1e-6);
  EXPECT_EQ(m.Vmax, 3u);
  std::uint64_t white_lines = 0, white_cells = 0;
  // A histogram's index is the line length, so the sum of l * count gives the cells covered. Here
  // that is 73 of the 182 - 56 = 126 non-recurrent cells: not all of them belong to a counted
  // white line.
  for (std::size_t l = 0; l < m.histograms.white.size(); ++l) {
    white_lines += m.histograms.white[l];
    white_cells += l * m.histograms.white[l];
  }
  EXPECT_EQ(white_lines, 17u);
  EXPECT_EQ(white_cells, 73u);
  // MRT is the mean white line length, 73 / 17 = 4.294118, so it must agree with the two sums
  // above.
  EXPECT_NEAR(m.MRT, 4.294118, 1e-6);
  EXPECT_EQ(m.Wmax, 5u);
  std::uint64_t lines = 0;
  // Starts at 2 because the histogram also holds single cells, which DET and L leave out at the
  // default minimum length.
  for (std::size_t l = 2; l < m.histograms.diagonal.size(); ++l) lines += m.histograms.diagonal[l];
  EXPECT_EQ(lines, 14u);
}

// With no window the main diagonal counts: 14 more cells, all recurrent, which form one line of
// length 14. Diagonal line cells rise from 36 to 50 and lines from 14 to 15, giving DET = 50 / 70
// and L = 50 / 15.
TEST(Quantify, WorkedExampleWithoutTheilerWindow) {
  RqaOptions options;
  options.theiler = 0;
  const RqaMeasures m =
      rpcover::rqa(rpcover::embed(kExample), {Norm::euclidean, Comparison::less, 0.25}, options);
  EXPECT_EQ(m.recurrent, 70u);
  EXPECT_EQ(m.cells, 196u);
  EXPECT_NEAR(m.DET, 0.714286, 1e-6);
  EXPECT_NEAR(m.L, 3.333333, 1e-6);
  EXPECT_EQ(m.Lmax, 14u);
  // The long line adds a third length to the distribution: shares of 12/15, 2/15 and 1/15 give
  // 0.179 + 0.269 + 0.181 = 0.628.
  EXPECT_NEAR(m.ENTR, 0.627705, 1e-6);
  // Vertical lines now hold 61 of the 70 cells in 22 lines, so TT = 61 / 22 = 2.772727.
  EXPECT_NEAR(m.LAM, 0.871429, 1e-6);
  EXPECT_NEAR(m.TT, 2.772727, 1e-6);
}

// Seeded random recurrence plots against the dense reference, over the word and tile edges.
TEST(Quantify, RecurrencePlotsMatchTheDenseReference) {
  std::mt19937 engine(1301);
  // The lengths sit on and beside multiples of 64, where the last word or tile is full, one short
  // or just begun.
  std::vector<std::size_t> lengths = {1,  2,   3,   5,   17,  63,  64,  65,
                                      66, 127, 128, 129, 130, 191, 200, 257};
  // The dense reference visits plots cell by cell, so sanitized builds skip the longest lengths
  // and run half the trials.
  if (!dense::kSanitized) lengths.insert(lengths.end(), {320, 450, 600});
  for (std::size_t n : lengths) {
    for (int trial = 0; trial < (dense::kSanitized ? 3 : 6); ++trial) {
      const int kind = std::uniform_int_distribution<int>(0, 5)(engine) % 3;
      // Braces evaluate their elements from left to right, so the dimension is drawn before the
      // delay and the sequence of inputs is the same on each run.
      EmbeddingOptions emb{std::uniform_int_distribution<int>(1, 4)(engine),
                           std::uniform_int_distribution<int>(1, 5)(engine)};
      // Embedding uses up (dimension - 1) * delay values, so the series gets that many extra and
      // the space holds exactly n vectors. Dimension 3 with delay 5 needs n + 10 values.
      const std::size_t span = static_cast<std::size_t>((emb.dimension - 1) * emb.delay);
      const std::vector<double> x = check::series(n + span, kind, engine);
      const PhaseSpace space = rpcover::embed(x, emb);
      const RecurrenceRule rule = check::rule(kind, engine);
      RqaOptions options;
      options.theiler = static_cast<std::size_t>(std::uniform_int_distribution<int>(0, 5)(engine));
      options.lmin = static_cast<std::size_t>(std::uniform_int_distribution<int>(1, 4)(engine));
      options.vmin = static_cast<std::size_t>(std::uniform_int_distribution<int>(1, 4)(engine));
      // One thread is held to the reference first; the threaded run is then compared with that
      // result, so a failure tells a wrong count from a threading difference.
      options.threads = 1;
      const std::string context =
          check::describe(n, emb, rule, options.theiler, options.lmin, options.vmin, kind);
      const RqaMeasures want = dense::measures(dense::plot(space, space, rule), options.theiler,
                                               options.lmin, options.vmin);
      const RqaMeasures one = rpcover::rqa(space, rule, options);
      check::same(one, want, context);
      // The trials cycle through 1 to 4 threads; the three trials of a sanitized build reach only
      // 3.
      options.threads = 1 + trial % 4;
      check::same(rpcover::rqa(space, rule, options), one, context + " threads", true);
    }
  }
}

// Empty and full plots: no recurrence at all, and every cell recurrent.
TEST(Quantify, EmptyAndFullPlotsMatchTheDenseReference) {
  // Small n with a large window leaves no cells at all, for example n = 1 with w = 1, so the
  // ratios must also agree where their denominators are zero.
  for (std::size_t n : {1u, 2u, 64u, 65u, 130u}) {
    for (std::size_t w : {0u, 1u, 3u}) {
      std::vector<double> x(n);
      for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<double>(i);
      const PhaseSpace space = rpcover::embed(x);
      RqaOptions options;
      options.theiler = w;
      // Neighbouring values are 1 apart, so eps 0.5 leaves only the main diagonal, which any
      // window above 0 removes. The largest distance is 129, so 1e6 fills the plot.
      for (double eps : {0.5, 1e6}) {
        for (Comparison c : {Comparison::less, Comparison::less_equal}) {
          const RecurrenceRule rule{Norm::maximum, c, eps};
          check::same(
              rpcover::rqa(space, rule, options),
              dense::measures(dense::plot(space, space, rule), w, 2, 2),
              "n=" + std::to_string(n) + " w=" + std::to_string(w) + " eps=" + std::to_string(eps));
        }
      }
    }
  }
}

TEST(Quantify, CrossPlotsMatchTheDenseReference) {
  std::mt19937 engine(77);
  // Rows and columns, with either side the longer one and with sizes on both sides of 64.
  const std::size_t sizes[][2] = {{1, 1},     {5, 70},   {64, 64}, {65, 63},
                                  {130, 129}, {70, 200}, {200, 66}};
  for (const auto& size : sizes) {
    for (int trial = 0; trial < 4; ++trial) {
      const int kind = trial % 2;
      EmbeddingOptions emb{std::uniform_int_distribution<int>(1, 3)(engine), 2};
      const std::size_t span = static_cast<std::size_t>((emb.dimension - 1) * emb.delay);
      const PhaseSpace a = rpcover::embed(check::series(size[0] + span, kind, engine), emb);
      const PhaseSpace b = rpcover::embed(check::series(size[1] + span, kind, engine), emb);
      const RecurrenceRule rule = check::rule(kind, engine);
      RqaOptions options;
      // The window and the thread count grow together: trial 0 has no window and one thread, trial
      // 3 a window of 3 and four threads.
      options.theiler = static_cast<std::size_t>(trial);
      options.threads = 1 + trial;
      const std::string context = check::describe(size[0], emb, rule, options.theiler, 2, 2, kind) +
                                  " cols=" + std::to_string(size[1]);
      check::same(rpcover::cross_rqa(a, b, rule, options),
                  dense::measures(dense::plot(a, b, rule), options.theiler, 2, 2), context);
    }
  }
}

TEST(Quantify, JointPlotsMatchTheDenseReference) {
  std::mt19937 engine(78);
  for (std::size_t n : {1u, 40u, 64u, 65u, 150u}) {
    for (int trial = 0; trial < 3; ++trial) {
      // The two embeddings use up 2 and 1 values, so both spaces hold n vectors, as a joint plot
      // requires.
      const PhaseSpace a = rpcover::embed(check::series(n + 2, 0, engine), {2, 2});
      const PhaseSpace b = rpcover::embed(check::series(n + 1, 1, engine), {2, 1});
      const RecurrenceRule ra{Norm::euclidean, Comparison::less, 0.4};
      // The trial number picks the norm, so trials 0 to 2 must remain valid values of the
      // enumeration.
      const RecurrenceRule rb{static_cast<Norm>(trial), Comparison::less_equal, 1.0};
      RqaOptions options;
      options.theiler = static_cast<std::size_t>(trial);
      options.threads = 2;
      check::same(rpcover::joint_rqa(a, ra, b, rb, options),
                  dense::measures(dense::joint(dense::plot(a, a, ra), dense::plot(b, b, rb)),
                                  options.theiler, 2, 2),
                  "n=" + std::to_string(n) + " trial=" + std::to_string(trial));
    }
  }
}

TEST(Quantify, SeveralThresholdsMatchOneAtATime) {
  std::mt19937 engine(79);
  for (std::size_t n : {3u, 64u, 129u, 300u}) {
    const PhaseSpace space = rpcover::embed(check::series(n + 4, 0, engine), {3, 2});
    // 0.2 appears twice, and each copy must get its own full result.
    const std::vector<double> eps = {0.05, 0.2, 0.2, 0.5, 1.0, 3.0};
    for (Norm norm : {Norm::euclidean, Norm::maximum, Norm::manhattan}) {
      RqaOptions options;
      options.threads = 3;
      // The eps here is a placeholder: the results must follow the list, and the single runs below
      // overwrite it.
      const RecurrenceRule rule{norm, Comparison::less, 1.0};
      const std::vector<RqaMeasures> all = rpcover::rqa_thresholds(space, rule, eps, options);
      ASSERT_EQ(all.size(), eps.size());
      for (std::size_t k = 0; k < eps.size(); ++k) {
        RecurrenceRule one = rule;
        one.eps = eps[k];
        check::same(all[k], rpcover::rqa(space, one, options),
                    "n=" + std::to_string(n) + " eps=" + std::to_string(eps[k]), true);
      }
    }
  }
}

// A random walk: far from the main diagonal whole tiles hold no recurrence at the smaller
// thresholds while others in the same columns do, so empty tiles and recurrent ones alternate
// along every column and diagonal.
TEST(Quantify, SeveralThresholdsOfADriftingSeriesMatchTheDenseReference) {
  std::mt19937 engine(80);
  std::normal_distribution<double> step(0.0, 0.3);
  std::vector<std::size_t> lengths = {130, 400};
  if (!dense::kSanitized) lengths.push_back(700);
  for (std::size_t n : lengths) {
    std::vector<double> x(n + 2, 0.0);
    for (std::size_t i = 1; i < x.size(); ++i) x[i] = x[i - 1] + step(engine);
    const PhaseSpace space = rpcover::embed(x, {2, 2});
    // Out of order on purpose: result k must belong to eps[k], whatever order the sweep works in.
    const std::vector<double> eps = {0.1, 0.4, 1.5, 0.02, 6.0};
    // 70 is wider than a 64-cell tile, so the window swallows whole tiles next to the main
    // diagonal.
    for (std::size_t w : {0u, 1u, 70u}) {
      for (Comparison c : {Comparison::less, Comparison::less_equal}) {
        RqaOptions options;
        options.theiler = w;
        options.threads = 1 + static_cast<int>(w % 3);
        const RecurrenceRule rule{Norm::maximum, c, 1.0};
        const std::vector<RqaMeasures> all = rpcover::rqa_thresholds(space, rule, eps, options);
        for (std::size_t k = 0; k < eps.size(); ++k) {
          RecurrenceRule one = rule;
          one.eps = eps[k];
          const std::string context = "n=" + std::to_string(n) + " w=" + std::to_string(w) +
                                      " eps=" + std::to_string(eps[k]);
          const RqaMeasures want = dense::measures(dense::plot(space, space, one), w, 2, 2);
          check::same(all[k], want, context);
          check::same(rpcover::rqa(space, one, options), want, context + " one");
        }
      }
    }
  }
}

// Drifting walks on a grid, so that the blocks' bounds settle most blocks, with eps at a pair's
// distance and one step either side: cross and joint plots against the dense reference, where
// one plot's tile may be settled empty while the other's is not.
TEST(Quantify, CrossAndJointPlotsOfDriftingSeriesMatchTheDenseReference) {
  std::mt19937 engine(81);
  // Steps are multiples of 0.25, which binary floating point holds exactly, so many pairs share
  // exactly the same distance and ties at eps really occur.
  std::uniform_int_distribution<int> step(-2, 2);
  const auto walk = [&](std::size_t n) {
    std::vector<double> x(n, 0.0);
    for (std::size_t i = 1; i < n; ++i) x[i] = x[i - 1] + 0.25 * step(engine);
    return x;
  };
  for (std::size_t n : {150u, 333u}) {
    const PhaseSpace a = rpcover::embed(walk(n + 2), {3, 1});
    const PhaseSpace b = rpcover::embed(walk(n + 40), {3, 1});
    for (Norm norm : {Norm::euclidean, Norm::maximum, Norm::manhattan}) {
      for (Comparison c : {Comparison::less, Comparison::less_equal}) {
        // The compared distance is squared under the Euclidean norm, hence the root before it can
        // serve as eps. Vectors 3 and 90 must differ, since an eps of zero is rejected.
        const double d = rpcover::compared_distance(a, 3, a, 90, norm);
        const double pair = norm == Norm::euclidean ? std::sqrt(d) : d;
        for (double eps : {pair, std::nextafter(pair, 0.0), std::nextafter(pair, 1e300), 0.6}) {
          const RecurrenceRule rule{norm, c, eps};
          const RecurrenceRule other{Norm::maximum, c, 1.0};
          RqaOptions options;
          options.threads = 2;
          const std::string context = "n=" + std::to_string(n) +
                                      " norm=" + std::string(rpcover::norm_name(norm)) +
                                      " eps=" + std::to_string(eps);
          options.theiler = 0;
          check::same(rpcover::cross_rqa(a, b, rule, options),
                      dense::measures(dense::plot(a, b, rule), 0, 2, 2), context + " cross");
          options.theiler = 1;
          // The second walk gives 38 more vectors than the first. A cross plot accepts that, but a
          // joint plot needs equal counts, so the surplus is cut off.
          const PhaseSpace b_same = rpcover::vector_range(b, 0, a.size);
          check::same(rpcover::joint_rqa(a, rule, b_same, other, options),
                      dense::measures(
                          dense::joint(dense::plot(a, a, rule), dense::plot(b_same, b_same, other)),
                          1, 2, 2),
                      context + " joint");
        }
      }
    }
  }
}

TEST(Quantify, BadArgumentsNameTheParameter) {
  const PhaseSpace space = rpcover::embed(kExample);
  // Returns the message of an invalid_argument. A call that does not throw gives a text holding
  // none of the names searched for, so the check fails; other exception types pass through and
  // fail the test.
  const auto message = [](auto&& call) {
    try {
      call();
    } catch (const std::invalid_argument& e) {
      return std::string(e.what());
    }
    return std::string("no exception");
  };
  const RecurrenceRule good{Norm::euclidean, Comparison::less, 0.25};
  EXPECT_NE(message([&] {
              rpcover::rqa(space, {Norm::euclidean, Comparison::less, 0.0});
            }).find("eps"),
            std::string::npos);
  // NaN makes ordered comparisons false, so a test for eps <= 0 alone would let it through.
  EXPECT_NE(message([&] {
              rpcover::rqa(space, {Norm::euclidean, Comparison::less, std::nan("")});
            }).find("eps"),
            std::string::npos);
  RqaOptions bad;
  bad.lmin = 0;
  EXPECT_NE(message([&] { rpcover::rqa(space, good, bad); }).find("lmin"), std::string::npos);
  // Back to the defaults, so that only one field is bad at a time and the message can name only
  // that one.
  bad = {};
  bad.vmin = 0;
  EXPECT_NE(message([&] { rpcover::rqa(space, good, bad); }).find("vmin"), std::string::npos);
  bad = {};
  bad.threads = -1;
  EXPECT_NE(message([&] { rpcover::rqa(space, good, bad); }).find("threads"), std::string::npos);
  // Dimension 2 and 13 vectors, against dimension 1 and 14 vectors. The cross plot objects to the
  // dimensions, the joint plot to the vector counts.
  const PhaseSpace two = rpcover::embed(kExample, {2, 1});
  EXPECT_NE(message([&] { rpcover::cross_rqa(space, two, good, {}); }).find("dimension"),
            std::string::npos);
  EXPECT_NE(message([&] { rpcover::joint_rqa(space, good, two, good); }).find("vectors"),
            std::string::npos);
  // The bad value comes second, so checking only the first threshold would not do.
  const double eps[] = {0.1, -1.0};
  EXPECT_NE(message([&] { rpcover::rqa_thresholds(space, good, eps); }).find("eps"),
            std::string::npos);
}

TEST(Quantify, ProgressReportsAndCancels) {
  std::mt19937 engine(5);
  const PhaseSpace space = rpcover::embed(check::series(700, 0, engine));
  for (int threads : {1, 3}) {
    RqaOptions options;
    options.threads = threads;
    std::uint64_t last = 0, total = 0;
    options.progress = [&](std::uint64_t done, std::uint64_t all) {
      last = done;
      total = all;
      return true;
    };
    rpcover::rqa(space, {Norm::euclidean, Comparison::less, 0.1}, options);
    EXPECT_EQ(last, total);
    // Progress counts strips of 64 rows: 700 = 10 * 64 + 60, so the short last strip makes 11.
    EXPECT_EQ(total, 11u);
    // Returning false asks for cancellation, here from the second strip on, well before the sweep
    // ends.
    options.progress = [](std::uint64_t done, std::uint64_t) { return done < 2; };
    EXPECT_THROW(rpcover::rqa(space, {Norm::euclidean, Comparison::less, 0.1}, options),
                 rpcover::Cancelled);
  }
}

}  // namespace
