/*
 * Checks the path from a user's words to a plot ready to compute: names are parsed into norms and
 * threshold modes, exactly one threshold option is picked, its value is judged, and the request is
 * turned into embedded vectors with a resolved eps. The same request can be listed as named
 * parameters, whose order and spelling are pinned here as text. Preparation is compared with
 * calling the embedding and the threshold search directly, and z-scoring with means and deviations
 * summed by hand.
 */
#include "phase/plot_request.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace rpcover {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Every name of a norm reads as that norm and prints as its canonical name; near misses throw.
TEST(PlotRequest, NormsAreReadByEveryNameTheyAreKnownBy) {
  const std::pair<const char*, Norm> names[] = {
      {"euclidean", Norm::euclidean}, {"l2", Norm::euclidean},      {"maximum", Norm::maximum},
      {"chebyshev", Norm::maximum},   {"supremum", Norm::maximum},  {"max", Norm::maximum},
      {"manhattan", Norm::manhattan}, {"taxicab", Norm::manhattan}, {"cityblock", Norm::manhattan},
      {"l1", Norm::manhattan}};
  for (const auto& [name, norm] : names) {
    EXPECT_EQ(parse_norm(name), norm) << name;
    EXPECT_EQ(parse_norm(norm_name(norm)), norm) << name;
  }
  EXPECT_EQ(norm_name(Norm::maximum), "maximum");
  for (const char* bad : {"", "Euclidean", "l3", "minkowski", "max "}) {
    try {
      parse_norm(bad);
      ADD_FAILURE() << bad;
    } catch (const std::invalid_argument& e) {
      // With position 0, rfind can match only at the start, so this tests a prefix and leaves the
      // rest of the message free.
      EXPECT_EQ(std::string(e.what()).rfind("norm must be euclidean (l2), maximum", 0), 0u) << bad;
    }
  }
}

TEST(PlotRequest, ThresholdValueProblemsAreWordedOnce) {
  struct Case {
    ThresholdMode mode;
    double value;
    const char* written;
    std::string problem;
  };
  // An empty problem means the value is accepted. The message repeats the written text, not the
  // number, which is why the NaN written as x is reported as x. A rate of exactly 1 is valid,
  // while a rate of 0 is refused.
  const std::vector<Case> cases = {
      {ThresholdMode::fixed, 0.5, "0.5", ""},
      {ThresholdMode::fixed, 0, "0", "0 is not a finite number above 0"},
      {ThresholdMode::fixed, -1, "-1", "-1 is not a finite number above 0"},
      {ThresholdMode::std_factor, kInf, "inf", "inf is not a finite number above 0"},
      {ThresholdMode::std_factor, kNaN, "x", "x is not a finite number above 0"},
      {ThresholdMode::rate, 1, "1", ""},
      {ThresholdMode::rate, 1e-300, "1e-300", ""},
      {ThresholdMode::rate, 0, "0", "0 is not a rate in (0, 1]"},
      {ThresholdMode::rate, 1.5, "1.5", "1.5 is not a rate in (0, 1]"},
      {ThresholdMode::rate, kNaN, "nan", "nan is not a rate in (0, 1]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(threshold_value_problem(c.mode, c.value, c.written), c.problem) << c.written;
  }
}

TEST(PlotRequest, OnlyThresholdTakesExactlyOne) {
  // The order must match the order of the flags in GivenThresholds, since the bit index of a flag
  // is used below as an index into this array.
  const ThresholdMode modes[] = {ThresholdMode::fixed, ThresholdMode::std_factor,
                                 ThresholdMode::rate, ThresholdMode::max_fraction,
                                 ThresholdMode::mean_fraction};
  // Bit k of `set` gives the option of modes[k].
  const auto given = [](unsigned set) {
    return GivenThresholds{(set & 1) != 0, (set & 2) != 0, (set & 4) != 0, (set & 8) != 0,
                           (set & 16) != 0};
  };
  // The 32 values run through every subset of the five options. For set = 4 only bit 2 is on,
  // countr_zero gives 2 and the expected mode is rate; set = 0 and any set with two or more bits
  // must throw.
  for (unsigned set = 0; set < 32; ++set) {
    if (std::popcount(set) == 1) {
      EXPECT_EQ(only_threshold(given(set), "a, b, c"),
                modes[static_cast<std::size_t>(std::countr_zero(set))]);
      continue;
    }
    try {
      only_threshold(given(set), "a, b, c");
      ADD_FAILURE() << set;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "give exactly one of a, b, c");
    }
  }
  for (ThresholdMode mode : modes) {
    EXPECT_EQ(threshold_mode_named(threshold_mode_name(mode)), mode);
  }
  // The names are those of the options, such as eps for the fixed mode, so the enumerator's own
  // name is not one of them.
  EXPECT_THROW(threshold_mode_named("fixed"), std::invalid_argument);
}

// Joins the parameters into one line of name=value pairs, each followed by a space, so that a
// single comparison covers names, values and order. Numbers go through std::to_string, which
// prints doubles with six decimals: 0.25 becomes 0.250000.
std::string described(const PlotRequest& request) {
  std::string text;
  for (const NamedParameter& p : request_parameters(request)) {
    text += p.name + "=";
    std::visit(
        [&](const auto& v) {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
            text += v;
          } else {
            text += std::to_string(v);
          }
        },
        p.value);
    text += " ";
  }
  return text;
}

TEST(PlotRequest, ParametersNameTheRequestInTheOrderOfEveryResult) {
  PlotRequest request;
  request.embedding = {3, 2};
  request.norm = Norm::manhattan;
  request.comparison = Comparison::less_equal;
  request.theiler = 4;
  // The fixed mode lists only threshold=eps, without its value; the other modes tried below add a
  // parameter of their own right after the threshold, and normalize appears only once it is
  // switched on.
  request.threshold = {ThresholdMode::fixed, 0.5};
  EXPECT_EQ(described(request),
            "dimension=3 delay=2 norm=manhattan comparison=<= threshold=eps theiler=4 ");
  request.threshold = {ThresholdMode::std_factor, 0.25};
  EXPECT_EQ(described(request),
            "dimension=3 delay=2 norm=manhattan comparison=<= "
            "threshold=eps_std eps_std=0.250000 theiler=4 ");
  request.threshold = {ThresholdMode::rate, 0.125};
  EXPECT_EQ(described(request),
            "dimension=3 delay=2 norm=manhattan comparison=<= "
            "threshold=rate target_rate=0.125000 theiler=4 ");
  request.threshold = {ThresholdMode::mean_fraction, 0.5};
  request.normalize = true;
  EXPECT_EQ(described(request),
            "dimension=3 delay=2 norm=manhattan comparison=<= "
            "threshold=eps_mean eps_mean=0.500000 theiler=4 normalize=z-score ");
}

TEST(PlotRequest, PreparedPlotIsTheEmbeddingWithTheResolvedThreshold) {
  std::vector<double> x(60);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.37 * static_cast<double>(i));
  const std::vector<std::span<const double>> columns = {x};
  PlotRequest request;
  request.embedding = {2, 3};
  request.norm = Norm::maximum;
  request.theiler = 5;
  request.threshold = {ThresholdMode::rate, 0.1};
  const RequestedPlot plot = prepare_request(columns, columns, request, 2);
  const PhaseSpace space = embed(columns, request.embedding);
  ThresholdOptions options;
  options.theiler = 5;  // the rate leaves out the request's window
  // Resolving the same threshold by hand gives the reference; eps and rate are compared exactly,
  // so both ways must reach the same doubles.
  const ResolvedThreshold direct = resolve_threshold(request.threshold, columns, space,
                                                     Norm::maximum, Comparison::less, options);
  EXPECT_EQ(plot.space.size, space.size);
  EXPECT_EQ(plot.space.coordinates, space.coordinates);
  EXPECT_EQ(plot.resolved.eps, direct.eps);
  EXPECT_EQ(plot.resolved.rate, direct.rate);
  EXPECT_EQ(plot.rule.eps, direct.eps);
  EXPECT_EQ(plot.rule.norm, Norm::maximum);
  request.embedding = {40, 2};  // too long for 60 samples
  // A vector of 40 samples at delay 2 spans (40 - 1) * 2 = 78 steps, so not even one fits.
  EXPECT_THROW(prepare_request(columns, columns, request, 2), std::invalid_argument);
}

TEST(PlotRequest, NormalizeEmbedsTheZScoresOfEachColumn) {
  const std::vector<double> x = {1, 2, 4, 8, 16, 32}, y = {-3, 0, 3, 3, 0, -3};
  const std::vector<std::span<const double>> columns = {x, y};
  PlotRequest request;
  request.normalize = true;
  request.threshold = {ThresholdMode::std_factor, 0.5};
  const RequestedPlot plot = prepare_request(columns, columns, request, 1);
  ASSERT_EQ(plot.space.dimension, 2u);
  for (std::size_t c = 0; c < 2; ++c) {
    double mean = 0, squares = 0;
    // With the default embedding each of the 6 samples is one vector, so column c fills the
    // coordinates from c * 6 on.
    for (std::size_t i = 0; i < plot.space.size; ++i) mean += plot.space.coordinates[c * 6 + i];
    for (std::size_t i = 0; i < plot.space.size; ++i) {
      squares += std::pow(plot.space.coordinates[c * 6 + i] - mean / 6, 2);
    }
    EXPECT_NEAR(mean, 0, 1e-12);
    // Dividing by 6, not 5, makes this the population deviation.
    EXPECT_NEAR(squares / 6, 1, 1e-12);
  }
  // The mean of x is 63 / 6 and its deviation sqrt(sum (x - mean)^2 / 6).
  double squares = 0;
  for (double v : x) squares += (v - 10.5) * (v - 10.5);
  EXPECT_DOUBLE_EQ(plot.space.coordinates[3], (8 - 10.5) / std::sqrt(squares / 6));
  EXPECT_NEAR(plot.resolved.eps, 0.5, 1e-12);  // the pooled z-scores have deviation 1
  const std::vector<double> flat = {2, 2, 2, 2};
  const std::vector<std::span<const double>> with_flat = {x, flat};
  try {
    normalized_columns(with_flat);
    ADD_FAILURE() << "a constant column was normalized";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("column 2"), std::string::npos) << e.what();
  }
  // A sample that is not finite is named as embed names it, not taken for a flat column.
  for (const double bad : {std::nan(""), HUGE_VAL}) {
    const std::vector<double> gap = {1, 2, bad, 3};
    const std::vector<std::span<const double>> with_gap = {x, gap};
    try {
      normalized_columns(with_gap);
      ADD_FAILURE() << "a column with a gap was normalized";
    } catch (const std::invalid_argument& e) {
      // The column is counted from 1 but the index from 0: the bad sample is the third.
      EXPECT_STREQ(e.what(), "column 2, index 2 is not finite");
    }
  }
}

}  // namespace
}  // namespace rpcover
