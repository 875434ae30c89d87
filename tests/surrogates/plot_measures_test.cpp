/*
 * Checks that the two functions which turn a plot request into a measure function agree with the
 * direct route and treat the threshold as its mode says. A generated series and a copy ten times
 * as large go through the same function, and the first or second returned value is compared. Under
 * a rate the two series must agree, under a fixed eps they must differ.
 */
#include "surrogates/plot_measures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

#include "rqa/quantify.hpp"
#include "signals/named_generators.hpp"

namespace {

// The embedding stays at m = 2, so the requests in the test differ only in threshold mode and
// value.
rpcover::PlotRequest request(rpcover::ThresholdMode mode, double value) {
  rpcover::PlotRequest r;
  r.embedding = {2, 1};
  r.threshold = {mode, value};
  return r;
}

// On the data the measures are those of the request's plot; a rate is resolved again on a
// series of ten times the scale (the same plot, so the same measures), a fixed eps is not.
TEST(PlotMeasures, ResolveTheThresholdOnEachSeriesAsTheModeSays) {
  const std::vector<double> x = rpcover::generate_named_series("henon", 400, {}, 1);
  std::vector<double> scaled = x;
  for (double& v : scaled) v *= 10;
  const auto one = [](const std::vector<double>& s) { return std::span<const double>(s); };

  const rpcover::PlotRequest fixed = request(rpcover::ThresholdMode::fixed, 0.1);
  // The reference route: prepare the plot, quantify it and list the fields, without the measure
  // function under test.
  const rpcover::RequestedPlot plot =
      rpcover::prepare_request(std::vector{one(x)}, std::vector{one(x)}, fixed, 1);
  const auto direct = rpcover::measure_fields(rpcover::rqa(plot.space, plot.rule, {}));
  const std::vector<rpcover::NamedValue> got = rpcover::rqa_measure_function(fixed, 2, 2)(x);
  ASSERT_EQ(got.size(), direct.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].name, direct[i].first);
    // NaN is unequal to itself, so an undefined measure on both sides is mapped to 0 before the
    // comparison.
    EXPECT_EQ(std::isnan(got[i].value) ? 0 : got[i].value,
              std::isnan(direct[i].second) ? 0 : direct[i].second)
        << got[i].name;
  }
  // Distances grow tenfold with the series while eps stays 0.1, so the plot changes.
  EXPECT_NE(rpcover::rqa_measure_function(fixed, 2, 2)(scaled)[0].value, got[0].value);

  const rpcover::PlotRequest rate = request(rpcover::ThresholdMode::rate, 0.05);
  const rpcover::MeasureFunction rqa_rate = rpcover::rqa_measure_function(rate, 2, 2);
  EXPECT_EQ(rqa_rate(x)[1].value, rqa_rate(scaled)[1].value);  // DET
  rpcover::CoverOptions cover;
  cover.inputs = 5;
  cover.trials = 50;
  const rpcover::MeasureFunction cover_rate = rpcover::cover_measure_function(rate, cover);
  EXPECT_EQ(cover_rate(x)[0].name, "mean_error_over_n");
  // Exact equality across separate calls also requires each call to repeat the same random trials.
  EXPECT_EQ(cover_rate(x)[0].value, cover_rate(scaled)[0].value);
  const rpcover::MeasureFunction cover_fixed = rpcover::cover_measure_function(fixed, cover);
  EXPECT_NE(cover_fixed(x)[0].value, cover_fixed(scaled)[0].value);
}

}  // namespace
