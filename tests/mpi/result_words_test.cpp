/*
 * Packs measures, a window and a cover result into a list of 64-bit words and unpacks them again,
 * checking that the values survive. A WordWriter collects the words, take() hands them over and a
 * WordReader consumes them from the front, so the gets must follow the order of the puts.
 * Measures, also those inside a window, are compared by expect_same.
 */
#include "cli/distributed/result_words.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

using namespace rpcover;
using namespace rpcover::cli;

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Measures with a different value in every field, NaN among them.
RqaMeasures sample_measures(double shift) {
  RqaMeasures m;
  m.n = 1000;
  m.recurrent = 5003;
  m.cells = 998999;
  m.RR = 0.1 + shift;
  m.DET = 0.2 + shift;
  m.L = 2.5 + shift;
  m.Lmax = 17;
  m.DIV = 1.0 / 17;
  m.ENTR = std::numeric_limits<double>::quiet_NaN();
  m.LAM = 0.3 + shift;
  m.TT = 2.25 + shift;
  m.Vmax = 9;
  m.VENTR = 0.7 + shift;
  m.MRT = 44.125 + shift;
  m.Wmax = 310;
  m.WENTR = 3.5 + shift;
  // Lengths of 5, 2 and 0: a mixed-up length or a skipped empty list gives a mismatch or puts the
  // later reads out of step.
  m.histograms.diagonal = {0, 4, 3, 0, 1};
  m.histograms.vertical = {0, 7};
  m.histograms.white = {};
  return m;
}

void expect_same(const RqaMeasures& a, const RqaMeasures& b) {
  EXPECT_EQ(a.n, b.n);
  EXPECT_EQ(a.recurrent, b.recurrent);
  EXPECT_EQ(a.cells, b.cells);
  EXPECT_EQ(a.Lmax, b.Lmax);
  EXPECT_EQ(a.Vmax, b.Vmax);
  EXPECT_EQ(a.Wmax, b.Wmax);
  const auto fa = measure_fields(a);
  const auto fb = measure_fields(b);
  // Compared as bits, since ENTR is NaN in the samples and NaN never equals itself.
  for (std::size_t i = 0; i < fa.size(); ++i) {
    EXPECT_EQ(bits(fa[i].second), bits(fb[i].second)) << fa[i].first;
  }
  EXPECT_EQ(a.histograms.diagonal, b.histograms.diagonal);
  EXPECT_EQ(a.histograms.vertical, b.histograms.vertical);
  EXPECT_EQ(a.histograms.white, b.histograms.white);
}

TEST(ResultWords, MeasuresAndWindowsComeBackExactly) {
  WordWriter writer;
  put_measures(writer, sample_measures(0));
  // 1e-17 is more than half the gap between doubles near 0.1 (about 1.4e-17), so eps and RR land
  // on the next double, while larger fields such as L = 2.5 absorb it.
  put_window(writer, {.start = 96,
                      .measures = sample_measures(1e-17),
                      .threshold = {.eps = 0.1 + 1e-17, .rate = 0.049999999}});
  const auto words = writer.take();
  WordReader reader(words);
  expect_same(get_measures(reader), sample_measures(0));
  const WindowMeasures window = get_window(reader);
  EXPECT_EQ(window.start, 96u);
  expect_same(window.measures, sample_measures(1e-17));
  EXPECT_EQ(window.threshold.eps, 0.1 + 1e-17);
  EXPECT_EQ(window.threshold.rate, 0.049999999);
  EXPECT_TRUE(reader.done());
}

TEST(ResultWords, CoverResultComesBackWithItsTrials) {
  CoverResult result;
  result.n = 12345;
  result.mean_error = 101.5;
  result.mean_error_over_n = 101.5 / 12345;
  result.standard_error = std::numeric_limits<double>::quiet_NaN();
  result.trials = 3;
  result.inputs = 2;
  // This is 2^64 - 8, which no double holds exactly, so a seed passed through floating point would
  // come back changed.
  result.seed = ~std::uint64_t{0} - 7;
  result.exclude_target = true;
  // The last trial has no inputs and a negative error_count: the empty list and the sign must both
  // survive the unsigned words.
  result.details = {{{4, 9}, 1, 100}, {{0, 12344}, 9, 103}, {{}, 5, -1}};
  WordWriter writer;
  put_cover(writer, result);
  const auto words = writer.take();
  WordReader reader(words);
  const CoverResult back = get_cover(reader);
  EXPECT_TRUE(reader.done());
  EXPECT_EQ(back.n, result.n);
  EXPECT_EQ(bits(back.mean_error), bits(result.mean_error));
  EXPECT_EQ(bits(back.mean_error_over_n), bits(result.mean_error_over_n));
  EXPECT_EQ(bits(back.standard_error), bits(result.standard_error));
  EXPECT_EQ(back.trials, result.trials);
  EXPECT_EQ(back.inputs, result.inputs);
  EXPECT_EQ(back.seed, result.seed);
  EXPECT_EQ(back.exclude_target, result.exclude_target);
  // A wrong size ends the test here, before the loop indexes back.details by the expected count.
  ASSERT_EQ(back.details.size(), result.details.size());
  for (std::size_t i = 0; i < result.details.size(); ++i) {
    EXPECT_EQ(back.details[i].inputs, result.details[i].inputs);
    EXPECT_EQ(back.details[i].target, result.details[i].target);
    EXPECT_EQ(back.details[i].error_count, result.details[i].error_count);
  }
}

}  // namespace
