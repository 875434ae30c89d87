/*
 * Checks what each kind of surrogate series must preserve and what it must change. A generator is
 * built from a series and options, and make(k) returns the k-th surrogate, which is compared with
 * the data by periodogram, by sorted values or by block structure. Further tests require the
 * result to depend on the seed and on k but not on the thread count, and bad arguments to be named
 * at the start of the error message. The last test checks the rank ordering helper against a
 * standard stable sort.
 */
#include "surrogates/surrogate_generator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <stdexcept>
#include <string>
#include <vector>

#include "phase/phase_space.hpp"
#include "statistics/draw_engine.hpp"
#include "surrogates/detail/spectral_model.hpp"

namespace {

using rpcover::SurrogateMethod;
using rpcover::SurrogateOptions;

// A skewed, correlated series: the exponential of an AR(1) process, seeded.
std::vector<double> skewed_series(std::size_t n, std::uint64_t seed) {
  rpcover::DrawEngine engine(seed);
  std::vector<double> x(n);
  double a = 0;
  for (double& v : x) {
    a = 0.8 * a + rpcover::draw_normal(engine);
    // The exponential makes the values positive and skewed, so a method that only suits Gaussian
    // values would not reproduce them.
    v = std::exp(0.5 * a);
  }
  return x;
}

// The periodogram |X_k|^2, k = 0 .. n / 2, by a plain O(n^2) sum.
std::vector<double> periodogram(const std::vector<double>& x) {
  const std::size_t n = x.size();
  std::vector<double> p(n / 2 + 1);
  for (std::size_t k = 0; k < p.size(); ++k) {
    std::complex<double> sum = 0;
    for (std::size_t t = 0; t < n; ++t) {
      // Reducing k * t modulo n keeps the angle within one turn, where the cosine and sine lose no
      // accuracy to a large argument. For n = 256, k = 128, t = 255 the product 32640 reduces to
      // 128, an angle of -pi.
      const double angle = -2.0 * M_PI * static_cast<double>(k * t % n) / static_cast<double>(n);
      sum += x[t] * std::polar(1.0, angle);
    }
    // std::norm is the squared magnitude, not the magnitude.
    p[k] = std::norm(sum);
  }
  return p;
}

// Takes a copy, so callers can compare two series as multisets without disturbing their order.
std::vector<double> sorted(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// The block length and the twin threshold are filled in whatever the method, so one helper serves
// all the tests.
SurrogateOptions options_for(SurrogateMethod method) {
  SurrogateOptions options;
  options.method = method;
  options.block_length = 7;
  options.twin.threshold = {rpcover::ThresholdMode::fixed, 0.3};
  return options;
}

TEST(FourierSurrogate, KeepsThePeriodogramAndGivesNewPhases) {
  // Lengths 1 and 2 have no free phase, only the mean and, for 2, the Nyquist term. Length 255 has
  // no Nyquist bin and 256 has one.
  for (const std::size_t n : {1u, 2u, 255u, 256u}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const std::vector<double> x = skewed_series(n, 5);
    const std::vector<double> expected = periodogram(x);
    // The tolerance is relative to the largest bin, because rounding from the strong bins leaks
    // into the weak ones and would break a tolerance taken per bin.
    const double scale = *std::max_element(expected.begin(), expected.end());
    const rpcover::SurrogateGenerator generator(x, options_for(SurrogateMethod::fourier));
    for (std::size_t k = 0; k < 3; ++k) {
      const rpcover::Surrogate s = generator.make(k);
      const std::vector<double> got = periodogram(s.values);
      for (std::size_t b = 0; b < expected.size(); ++b) {
        EXPECT_NEAR(got[b], expected[b], 1e-9 * scale) << "bin " << b;
      }
      EXPECT_LT(s.spectral_error, 1e-12);
      // A series of length 1 can only return itself, and one of length 2 does so when the Nyquist
      // sign is kept.
      if (n > 2) {
        EXPECT_NE(s.values, x);
      }
    }
  }
}

TEST(FourierSurrogate, NyquistSignIsDrawnAndTheResultStaysReal) {
  // An alternating series is all Nyquist: its surrogates are it or its negation, both drawn.
  std::vector<double> x(64);
  for (std::size_t t = 0; t < x.size(); ++t) x[t] = t % 2 == 0 ? 1.0 : -1.0;
  std::vector<double> negated(x.size());
  std::transform(x.begin(), x.end(), negated.begin(), [](double v) { return -v; });
  const rpcover::SurrogateGenerator generator(x, options_for(SurrogateMethod::fourier));
  int same = 0, flipped = 0;
  for (std::size_t k = 0; k < 40; ++k) {
    const std::vector<double> s = generator.make(k).values;
    double to_x = 0, to_negated = 0;
    for (std::size_t t = 0; t < x.size(); ++t) {
      // The largest deviation over the whole series is kept, so one wrong sample is enough to rule
      // out a match.
      to_x = std::max(to_x, std::abs(s[t] - x[t]));
      to_negated = std::max(to_negated, std::abs(s[t] - negated[t]));
    }
    same += to_x < 1e-12;
    flipped += to_negated < 1e-12;
  }
  // A surrogate cannot match both, as x and its negation differ by 2 everywhere. A sum of 40
  // therefore means each one matched exactly one of them.
  EXPECT_EQ(same + flipped, 40);
  // A fair sign gives about 20 of each in 40 draws, so more than 5 is a loose bound that a stuck
  // sign would still fail.
  EXPECT_GT(same, 5);
  EXPECT_GT(flipped, 5);
}

TEST(AmplitudeAdjustedSurrogates, KeepTheValuesExactly) {
  const std::vector<double> x = skewed_series(300, 9);
  for (const SurrogateMethod method : {SurrogateMethod::aaft, SurrogateMethod::iaaft}) {
    const rpcover::SurrogateGenerator generator(x, options_for(method));
    for (std::size_t k = 0; k < 3; ++k) {
      const rpcover::Surrogate s = generator.make(k);
      // Equality is exact because the surrogate must hold the data's own values in a new order,
      // not recomputed ones.
      EXPECT_EQ(sorted(s.values), sorted(x));
      EXPECT_NE(s.values, x);
      EXPECT_TRUE(std::isfinite(s.spectral_error));
    }
  }
}

TEST(IaaftSurrogate, SpectralErrorFallsWithTheIterationsAndStopsAsTold) {
  const std::vector<double> x = skewed_series(512, 3);
  SurrogateOptions options = options_for(SurrogateMethod::iaaft);
  std::vector<double> errors;
  // Each run makes surrogate 2 with the same seed, so all start from the same shuffle and differ
  // only in how far they iterate. That is why the errors can be compared in a chain.
  for (const int limit : {0, 1, 4, 16, 64}) {
    options.iaaft.max_iterations = limit;
    const rpcover::Surrogate s = rpcover::SurrogateGenerator(x, options).make(2);
    EXPECT_LE(s.iterations, limit);
    errors.push_back(s.spectral_error);
  }
  for (std::size_t i = 1; i < errors.size(); ++i) EXPECT_LT(errors[i], errors[i - 1]) << i;
  // The iterations take the error far below that of the shuffle they start from.
  EXPECT_LT(errors.back(), 0.2 * errors.front());

  // A tolerance the series reaches stops it early, at an error at or below it.
  options.iaaft.max_iterations = 1000;
  // errors[2] belongs to the limit of 4 iterations. The new run follows the same path, so it meets
  // this tolerance by its fourth iteration at the latest.
  options.iaaft.tolerance = errors[2];
  const rpcover::Surrogate early = rpcover::SurrogateGenerator(x, options).make(2);
  EXPECT_LE(early.spectral_error, errors[2]);
  EXPECT_LE(early.iterations, 4);
  // Without one it runs to a fixed point or the limit: running on from there changes nothing.
  options.iaaft.tolerance = 0;
  const rpcover::Surrogate full = rpcover::SurrogateGenerator(x, options).make(2);
  // Five spare iterations are allowed beyond the point where the full run ended. Equal values show
  // that it had settled there.
  options.iaaft.max_iterations = full.iterations + 5;
  EXPECT_EQ(rpcover::SurrogateGenerator(x, options).make(2).values, full.values);
}

TEST(ShuffleSurrogates, ArePermutationsAndBlocksStayWhole) {
  std::vector<double> x(50);
  // Each value equals its own index, so a surrogate shows directly where each sample came from,
  // and sorting it must give x back.
  for (std::size_t t = 0; t < x.size(); ++t) x[t] = static_cast<double>(t);
  for (const SurrogateMethod method : {SurrogateMethod::shuffle, SurrogateMethod::block}) {
    const rpcover::SurrogateGenerator generator(x, options_for(method));
    for (std::size_t k = 0; k < 5; ++k) {
      const std::vector<double> s = generator.make(k).values;
      EXPECT_EQ(sorted(s), x);
      EXPECT_NE(s, x);
      if (method == SurrogateMethod::block) {
        // Blocks of 7 from multiples of 7, the last (49) alone: every run starts a block.
        for (std::size_t t = 0; t < s.size();) {
          const auto first = static_cast<std::size_t>(s[t]);
          ASSERT_EQ(first % 7, 0u) << "at " << t;
          // A full block has 7 samples, but the one starting at 49 has min(7, 50 - 49) = 1. A
          // surrogate that opens with 14 must go on to 20, and the next block is checked from t =
          // 7.
          const std::size_t length = std::min<std::size_t>(7, x.size() - first);
          for (std::size_t i = 0; i < length; ++i) ASSERT_EQ(s[t + i], s[t] + double(i));
          t += length;
        }
      }
    }
  }
}

TEST(Surrogates, AreDrawnFromTheSeedWhateverTheThreads) {
  const std::vector<double> x = skewed_series(200, 4);
  for (const SurrogateMethod method :
       {SurrogateMethod::shuffle, SurrogateMethod::block, SurrogateMethod::fourier,
        SurrogateMethod::aaft, SurrogateMethod::iaaft, SurrogateMethod::twin}) {
    SCOPED_TRACE(std::string(rpcover::surrogate_method_name(method)));
    SurrogateOptions options = options_for(method);
    options.threads = 1;
    const std::vector<rpcover::Surrogate> one = rpcover::make_surrogates(x, options, 12);
    options.threads = 4;
    const std::vector<rpcover::Surrogate> four = rpcover::make_surrogates(x, options, 12);
    for (std::size_t k = 0; k < one.size(); ++k) {
      EXPECT_EQ(one[k].values, four[k].values) << k;
      // Making surrogate k alone must match the k-th of the batch, so a surrogate may depend on
      // the seed and its index but not on those made before it.
      EXPECT_EQ(one[k].values, rpcover::SurrogateGenerator(x, options).make(k).values);
    }
    EXPECT_NE(one[0].values, one[1].values);
    options.seed += 1;
    // A different seed must change the very first surrogate.
    EXPECT_NE(rpcover::make_surrogates(x, options, 1)[0].values, one[0].values);
  }
}

TEST(Surrogates, BadArgumentsNameTheParameter) {
  const std::vector<double> x = skewed_series(20, 1);
  const std::vector<double> constant(20, 2.5);
  struct Case {
    std::string what;
    std::vector<double> series;
    SurrogateOptions options;
    std::size_t count;
  };
  // The series has 20 samples, so a block of 21 is one too long, and 0 is refused at the other
  // end.
  SurrogateOptions block = options_for(SurrogateMethod::block);
  block.block_length = 21;
  SurrogateOptions no_block = block;
  no_block.block_length = 0;
  SurrogateOptions iaaft = options_for(SurrogateMethod::iaaft);
  SurrogateOptions negative = iaaft;
  negative.iaaft.max_iterations = -1;
  std::vector<double> with_nan = x;
  with_nan[3] = NAN;
  // Each row breaks one rule, and its first entry is the word the message must begin with.
  const std::vector<Case> cases{
      {"surrogates", x, options_for(SurrogateMethod::fourier), 0},
      {"block", x, block, 1},
      {"block", x, no_block, 1},
      {"series", constant, iaaft, 1},
      {"iterations", x, negative, 1},
      {"series", {}, options_for(SurrogateMethod::shuffle), 1},
      {"series", with_nan, options_for(SurrogateMethod::fourier), 1},
  };
  for (const Case& c : cases) {
    try {
      rpcover::make_surrogates(c.series, c.options, c.count);
      ADD_FAILURE() << c.what << ": no throw";
    } catch (const std::invalid_argument& e) {
      // rfind with position 0 looks only at the start of the message, so this is a prefix test.
      EXPECT_EQ(std::string(e.what()).rfind(c.what, 0), 0u) << e.what();
    }
  }
  try {
    rpcover::parse_surrogate_method("fft");
    ADD_FAILURE() << "no throw";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()).rfind("method", 0), 0u) << e.what();
    // The message must also quote the rejected name.
    EXPECT_NE(std::string(e.what()).find("\"fft\""), std::string::npos);
  }
  // Turning a method into its name and parsing it back must return the same method.
  for (const SurrogateMethod m : {SurrogateMethod::shuffle, SurrogateMethod::twin}) {
    EXPECT_EQ(rpcover::parse_surrogate_method(rpcover::surrogate_method_name(m)), m);
  }
}

}  // namespace

namespace {

TEST(RankOrder, IsTheStableSortByValue) {
  // Values that share their high bits, ties, signed zeros and both signs, against a plain
  // stable sort.
  rpcover::DrawEngine engine(17);
  for (const std::size_t n : {1u, 2u, 100u, 5000u}) {
    std::vector<double> values(n);
    for (double& v : values) {
      switch (rpcover::draw_below(engine, 4)) {
        case 0:
          // Steps of 1e-12 above 1.0 leave the leading bits equal, so the order is decided by the
          // low bits. With few distinct steps, exact ties occur as well.
          v = 1.0 + 1e-12 * rpcover::draw_below(engine, 50);
          break;
        case 1:
          // The two zeros compare equal and must stay in index order. Ordering by raw bit pattern
          // would put them apart.
          v = rpcover::draw_below(engine, 2) ? 0.0 : -0.0;
          break;
        case 2:
          v = -std::ldexp(rpcover::draw_unit(engine),
                          static_cast<int>(rpcover::draw_below(engine, 40)));
          break;
        default:
          v = rpcover::draw_normal(engine);
      }
    }
    std::vector<std::uint32_t> expected(n);
    // Starting from the indices in increasing order, the stable sort leaves tied values with the
    // smaller index first, which is the tie rule rank_order must follow.
    for (std::uint32_t i = 0; i < n; ++i) expected[i] = i;
    std::stable_sort(expected.begin(), expected.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return values[a] < values[b]; });
    EXPECT_EQ(rpcover::detail::rank_order(values), expected) << n;
  }
}

}  // namespace
