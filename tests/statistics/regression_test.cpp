/*
 * Checks the two-series functions of Statistics (line fit, correlation, distances) and its normal
 * and log-normal densities on values worked by hand. Bad input has three outcomes here: NaN in
 * silence, NaN after a printed warning, or the end of the process. Tests of the last kind run the
 * call through output_of_exit, which uses a child process.
 */
#include "statistics/statistics.hpp"
#include "tests/support/exit_capture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace {

using test_support::output_of_exit;

TEST(Regression, LinearFitReturnsSlopeThenIntercept) {
  Statistics s;
  const Series x{0, 1, 2}, y{1, 3, 5};
  EXPECT_EQ(s.regression_linear(&x, &y), (std::pair<double, double>{2, 1}));
  // ybar is the mean of all of y, the sums run over x's count.
  const Series longer{1, 3, 5, 11};
  // The mean of y is 20 / 4 = 5. The deviations of x add up to 0, so the slope stays 4 / 2 = 2
  // whatever that mean is, and only the intercept shifts, to 5 - 2 * 1.
  const auto [slope, intercept] = s.regression_linear(&x, &longer);
  EXPECT_DOUBLE_EQ(slope, 2);
  EXPECT_DOUBLE_EQ(intercept, 5 - 2);
}

TEST(Regression, LinearFitOfTooLittleData) {
  Statistics s;
  const Series one{2}, y{4};
  testing::internal::CaptureStdout();
  const auto fit = s.regression_linear(&one, &y);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error at statistics.\nError at statistics.\n");
  EXPECT_TRUE(std::isnan(fit.first));
  const Series x{0, 1, 2}, shorter{1, 3};
  const auto cut = s.regression_linear(&x, &shorter);
  EXPECT_TRUE(std::isnan(cut.first) && std::isnan(cut.second));
}

TEST(Regression, CorrelationCoefficient) {
  Statistics s;
  const Series x{1, 2, 3}, up{2, 4, 6}, down{6, 4, 2}, noisy{1, 3, 2};
  EXPECT_DOUBLE_EQ(s.corrcoef(&x, &up), 1.0);
  EXPECT_DOUBLE_EQ(s.corrcoef(&x, &down), -1.0);
  // Deviations (-1, 0, 1) and (-1, 1, 0) have product sum 1 and square sums 2 and 2, so the result
  // is 1 / 2.
  EXPECT_DOUBLE_EQ(s.corrcoef(&x, &noisy), 0.5);
  const Series one{1}, empty, shorter{1, 2};
  testing::internal::CaptureStdout();
  EXPECT_TRUE(std::isnan(s.corrcoef(&one, &one)));
  EXPECT_TRUE(std::isnan(s.corrcoef(&empty, &empty)));
  EXPECT_TRUE(std::isnan(s.corrcoef(&x, &shorter)));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Distances, KantorovichSumsTheGapsOfTheRunningSums) {
  Statistics s;
  const Series a{1, 0, 0}, b{0, 0, 1}, c{0.5, 0.5, 0}, empty;
  // Running sums 1, 1, 1 against 0, 0, 1 leave gaps 1, 1, 0, which add up to 2.
  EXPECT_EQ(s.kantrovichmetric(&a, &b), 2.0);
  EXPECT_EQ(s.kantrovichmetric(&a, &c), 0.5);
  EXPECT_EQ(s.kantrovichmetric(&empty, &empty), 0.0);
  const Series heavier{2, 0, 0};  // totals are not normalised
  EXPECT_EQ(s.kantrovichmetric(&a, &heavier), 3.0);
}

TEST(Distances, NormRaisesSignedDifferences) {
  Statistics s;
  const Series a{3, 0}, b{0, 4};
  EXPECT_DOUBLE_EQ(s.norm(&a, &b, 2), 5.0);
  // With power 1 the differences 3 and -4 are added with their signs, so the result can be
  // negative.
  EXPECT_DOUBLE_EQ(s.norm(&a, &b, 1), -1.0);
  EXPECT_DOUBLE_EQ(s.norm(&b, &a, 3), std::pow(64.0 - 27.0, 1.0 / 3));
  EXPECT_TRUE(std::isnan(s.norm(&a, &b, 3)));  // 27 - 64 < 0 under a fractional power
}

TEST(Distances, UnequalLengthsAndBadPowersEndTheProcess) {
  Statistics s;
  const Series two{1, 2}, three{1, 2, 3};
  EXPECT_EQ(output_of_exit([&] { s.kantrovichmetric(&two, &three); }),
            "Error at km. Different size of inputs\n");
  EXPECT_EQ(output_of_exit([&] { s.norm(&two, &three, 2); }), "Error at norm.\n");
  EXPECT_EQ(output_of_exit([&] { s.norm(&two, &two, 0); }), "Error at norm.\n");
  EXPECT_EQ(output_of_exit([&] { s.norm(&two, &two, -2); }), "Error at norm.\n");
}

TEST(Densities, NormalAndLogNormalValues) {
  Statistics s;
  EXPECT_DOUBLE_EQ(s.valnormal(0, 1, 0), 0.3989422804014327);
  EXPECT_DOUBLE_EQ(s.vallognormal(0, 1, 1), 0.3989422804014327);
  // The arguments are mean, deviation and point: (3 - 1) / 2 = 1, hence exp(-0.5), divided by the
  // deviation 2.
  EXPECT_DOUBLE_EQ(s.valnormal(1, 2, 3), 0.3989422804014327 / 2 * std::exp(-0.5));
  EXPECT_DOUBLE_EQ(s.vallognormal(1, 0.5, std::exp(2.0)),
                   0.3989422804014327 / 0.5 / std::exp(2.0) * std::exp(-2.0));
  EXPECT_TRUE(std::isnan(s.vallognormal(0, 1, -1)));
}

}  // namespace
