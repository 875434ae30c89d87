/*
 * Pins the deterministic series generators to reference values, closed forms and geometric
 * identities. Most tests call a generator with known parameters and compare its samples, either
 * within a small tolerance or exactly where the order of arithmetic matters. The last test runs
 * all nine generators through one table to check lengths, repeatability and that the shared engine
 * mt stays untouched.
 */
#include "signals/deterministic_series.hpp"

#include "signals/random_source.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Ten steps of this size advance the phase by pi / 2, so a full period takes 40 samples.
constexpr double quarter_period = 0.15707963267948966;  // pi / 20

// The size is asserted first because the loop indexes `got` by the length of `expected`. A
// tolerance of 0 asks for equal values, and a NaN fails at any tolerance.
void expect_near_all(const Series& got, const std::vector<double>& expected, double tolerance) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(got[i], expected[i], tolerance) << "sample " << i;
  }
}

TEST(DeterministicSeries, OneDimensionalMapsFollowTheirRules) {
  expect_near_all(
      setchaos_logistic(6, 3.8, 0.1),
      {0.1, 0.342, 0.8551368, 0.4707358424858882, 0.9467457145229591, 0.19158941291040882}, 1e-15);
  // With r = 4 the start 0.5 maps to 1 and then to 0, where the map stays. Each step is exact in
  // binary, so equality is fair.
  EXPECT_EQ(setchaos_logistic(5, 4, 0.5), (Series{0.5, 1, 0, 0, 0}));
  expect_near_all(setchaos_tentmap(3, 0.25), {0.25, 0.49999999975, 0.999999999}, 1e-15);
  // The slope is 1.999999999 and not 2; the constant is part of the expected result.
  EXPECT_EQ(setchaos_tentmap(2, 0.5)[1], 1.999999999 * 0.5);
  EXPECT_TRUE(std::isnan(setchaos_tentmap(2, NAN)[1]));
}

// The second sample is 1 - 1.4 * 0.01 + 0.3 * 0.2 = 1.046. From then on the b term takes the
// newest x, where the textbook map would take b times the x before it.
TEST(DeterministicSeries, HenonUsesTheStartOnceThenTheNewX) {
  const double a = 1.4, b = 0.3, x0 = 0.1, y0 = 0.2;
  const Series s = setchaos_henon(3, a, b, x0, y0);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0], x0);
  EXPECT_NEAR(s[1], 1 - a * x0 * x0 + b * y0, 1e-15);
  EXPECT_NEAR(s[2], 1 - a * s[1] * s[1] + b * s[1], 1e-15);
}

TEST(DeterministicSeries, TinkerbellUpdatesYFromTheNewX) {
  // Reference values of this variant (y' from x', not from the old x); the
  // textbook update would give about -0.66 at sample 10.
  const Series s = setchaos_tbmap(11, 0.9, -0.6013, 2.0, 0.5, -0.72, -0.64);
  expect_near_all(Series(s.begin(), s.begin() + 4),
                  {-0.72, -0.15436800000000017, -0.04174023266140181, 0.05315350942223439}, 1e-15);
  // The hexadecimal literal states the double exactly, about -0.0061, so a change in rounding
  // order shows up here.
  EXPECT_EQ(s[10], -0x1.926560d3391f8p-8);
}

// Chaotic series amplify any change in the order of the arithmetic into
// different trailing bits; the references keep that order, bit for bit.
TEST(DeterministicSeries, ChaoticSeriesKeepTheirLastBits) {
  EXPECT_EQ(setchaos_logistic(100, 3.8, 0.1)[99], 0x1.bf2d40bb65a0fp-1);
  EXPECT_EQ(setchaos_lorentz(200, 10, 28, 8.0 / 3.0, 0.01, 1, 1, 1)[199], -0x1.4e52fde3b3ed2p+0);
  EXPECT_EQ(setchaos_rossler(200, 0.2, 0.2, 5.7, 0.01, 1, 1, 1)[199], -0x1.b0695132e724bp+0);
}

// Only the x coordinate is returned. Starting from (1, 2, 3), one step gives 1.1 for the first
// flow and 0.95 for the second; the three distinct starts expose mixed-up coordinates.
TEST(DeterministicSeries, FlowsTakeOneEulerStepPerSample) {
  const double dt = 0.01;
  const Series lorenz = setchaos_lorentz(2, 10, 28, 8.0 / 3.0, dt, 1, 2, 3);
  EXPECT_EQ(lorenz[0], 1);
  EXPECT_NEAR(lorenz[1], 1 + 10 * (2 - 1) * dt, 1e-15);
  const Series rossler = setchaos_rossler(2, 0.2, 0.2, 5.7, dt, 1, 2, 3);
  EXPECT_EQ(rossler[0], 1);
  EXPECT_NEAR(rossler[1], 1 + (-2 - 3) * dt, 1e-15);
}

// The references fit x' = 2 r sqrt(x (1 - x)). With r = 0.5 and start 0.2 the first sample is
// already sqrt(0.16) = 0.4, followed by sqrt(0.24) = 0.4899. With r = 1, 0.2 maps to 0.8, which
// maps to itself. A start of 1.5 makes the root's argument negative, hence NaN throughout.
TEST(DeterministicSeries, SemicircleStartsWithTheImageOfItsStart) {
  expect_near_all(setchaos_circle(4, 0.5, 0.2),
                  {0.4, 0.4898979485566356, 0.4998979381400123, 0.49999998958337666}, 1e-15);
  expect_near_all(setchaos_circle(5, 0.5, 0.5), {0.5, 0.5, 0.5, 0.5, 0.5}, 0);
  expect_near_all(setchaos_circle(5, 1, 0.2), {0.8, 0.8, 0.8, 0.8, 0.8}, 1e-12);
  const Series outside = setchaos_circle(3, 0.5, 1.5);
  for (double v : outside) {
    EXPECT_TRUE(std::isnan(v));
  }
}

// Each addition to the phase may round, so the peaks and zeros after the first sample are compared
// within 1e-14.
TEST(DeterministicSeries, SineAccumulatesItsPhase) {
  const Series s = setlinear_sine(41, quarter_period);
  EXPECT_EQ(s[0], 0.0);
  EXPECT_NEAR(s[10], 1, 1e-14);
  EXPECT_NEAR(s[20], 0, 1e-14);
  EXPECT_NEAR(s[30], -1, 1e-14);
  EXPECT_NEAR(s[40], 0, 1e-14);
}

TEST(DeterministicSeries, TorusCoordinates) {
  const double r = 1, R = 3, step1 = 0.1, step2 = 0.3;
  const Series x = setlinear_torus(50, 0, r, R, step1, step2);
  const Series y = setlinear_torus(50, 1, r, R, step1, step2);
  const Series z = setlinear_torus(50, 2, r, R, step1, step2);
  EXPECT_EQ(x[0], r + R);
  EXPECT_EQ(y[0], 0);
  EXPECT_EQ(z[0], 0);
  for (std::size_t i = 0; i < 50; ++i) {
    // Every point lies on the torus: (sqrt(x^2 + y^2) - R)^2 + z^2 = r^2.
    const double ring = std::hypot(x[i], y[i]) - R;
    EXPECT_NEAR(ring * ring + z[i] * z[i], r * r, 1e-12) << "sample " << i;
  }
  // A coordinate index of 3 yields zeros instead of an error. The z coordinate is also zero
  // throughout when the second step is 0.
  EXPECT_EQ(setlinear_torus(7, 3, r, R, step1, step2), Series(7, 0.0));
  EXPECT_EQ(setlinear_torus(7, 2, r, R, step1, 0.0), Series(7, 0.0));
}

TEST(DeterministicSeries, LengthsZeroOneAndNegative) {
  const std::vector<std::pair<std::string, std::function<Series(int)>>> generators = {
      {"logistic", [](int n) { return setchaos_logistic(n, 3.8, 0.1); }},
      {"henon", [](int n) { return setchaos_henon(n, 1.4, 0.3, 0.1, 0.2); }},
      {"tbmap", [](int n) { return setchaos_tbmap(n, 0.9, -0.6, 2, 0.5, 0.1, 0.2); }},
      {"tentmap", [](int n) { return setchaos_tentmap(n, 0.1); }},
      {"lorentz", [](int n) { return setchaos_lorentz(n, 10, 28, 2.6, 0.01, 0.1, 1, 1); }},
      {"rossler", [](int n) { return setchaos_rossler(n, 0.2, 0.2, 5.7, 0.01, 0.1, 1, 1); }},
      {"circle", [](int n) { return setchaos_circle(n, 1, 0.2); }},
      {"sine", [](int n) { return setlinear_sine(n, 0.3); }},
      {"torus", [](int n) { return setlinear_torus(n, 0, 1, 3, 0.1, 0.2); }},
  };
  // Entries pair with `generators` by position, so both lists must change together. Circle gives
  // 0.8 because its first sample is the image of 0.2, and torus gives r + R = 4.
  const std::vector<double> first = {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.8, 0.0, 4.0};
  // Copying the engine copies its whole state, so a single stray draw would make the final
  // comparison fail.
  const std::mt19937 before = mt;
  for (std::size_t g = 0; g < generators.size(); ++g) {
    const auto& [name, make] = generators[g];
    EXPECT_TRUE(make(0).empty()) << name;
    const Series one = make(1);
    ASSERT_EQ(one.size(), 1u) << name;
    EXPECT_NEAR(one[0], first[g], 1e-12) << name;
    // NaN is unequal to itself, so this also shows that none of the 300 samples is NaN.
    EXPECT_EQ(make(300), make(300)) << name;
    EXPECT_THROW(make(-1), std::length_error) << name;
  }
  EXPECT_TRUE(mt == before) << "a deterministic generator drew from mt";
}

}  // namespace
