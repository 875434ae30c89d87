/*
 * Checks that the error rate is the mean error count over random trials, and that it draws its
 * random numbers in a fixed way. A literal version repeats the trials with the same seeds, so both
 * the mean and the number of rand() calls can be compared. The tests share two global generators,
 * rand() and mt, and therefore seed them before results that must be repeatable.
 */
#include "recurrence/error_rate.hpp"
#include "tests/support/random_matrix.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numeric>
#include <random>
#include <vector>

#include "recurrence/search.hpp"
#include "signals/random_source.hpp"

namespace {

using test_support::random_matrix;

// Sets both random states, so that a call can be replayed.
void seed_both(unsigned rand_seed, unsigned mt_seed) {
  std::srand(rand_seed);
  mt.seed(mt_seed);
}

// The trials of error_rate written out with the literal search.
double literal_mean(const RecurrenceMatrix& m, int a, int trials) {
  const int columns = static_cast<int>(m.cols());
  // The order is set up once and each trial shuffles it further. Resetting it per trial would
  // select other inputs from the same random numbers.
  std::vector<int> order(static_cast<std::size_t>(columns));
  std::iota(order.begin(), order.end(), 0);
  double sum = 0.0;
  for (int t = 0; t < trials; ++t) {
    for (int i = 1; i < columns; ++i) {
      // Drawn even when no swap follows, so a trial makes columns - 1 calls whatever the values
      // are.
      const int j = std::rand() % (i + 1);
      if (i != j) std::iter_swap(order.begin() + i, order.begin() + j);
    }
    const std::vector<int> inputs(order.begin(), order.begin() + a);
    const int target = randuniform(columns - 2) + 1;
    sum += search_ex(m, inputs, target).error_count;
  }
  return sum / trials;
}

TEST(ErrorRate, IsTheMeanOfTheLiteralSearches) {
  struct Case {
    int side;
    double density;
    int a;
  };
  const Case cases[] = {{5, 0.5, 2},   {7, 0.5, 3},     {20, 0.4, 4},  {64, 0.1, 10},
                        {100, 0.6, 5}, {203, 0.05, 30}, {90, 0.5, 60}, {40, 0.5, 0}};
  for (const Case& c : cases) {
    RecurrenceMatrix m = random_matrix(c.side, c.side, c.density, static_cast<unsigned>(c.side));
    seed_both(17, 99);
    const double fast = error_rate(m, c.a, 25);
    // The next value shows how far the sequence has advanced, since the state of rand() cannot be
    // read directly.
    const int after_fast = std::rand();
    seed_both(17, 99);
    EXPECT_DOUBLE_EQ(fast, literal_mean(m, c.a, 25)) << c.side << " a " << c.a;
    EXPECT_EQ(after_fast, std::rand()) << "rand() calls differ, side " << c.side;
  }
}

TEST(ErrorRate, ShufflesMakeExactlyColumnsMinusOneRandCallsPerTrial) {
  RecurrenceMatrix m = random_matrix(30, 30, 0.3, 1);
  std::srand(5);
  error_rate(m, 4, 7);
  const int next = std::rand();
  std::srand(5);
  // Seven trials of 30 columns make 7 * 29 = 203 calls.
  for (int k = 0; k < 7 * 29; ++k) std::rand();
  EXPECT_EQ(std::rand(), next);
}

TEST(ErrorRate, SecondCallContinuesTheShuffle) {
  RecurrenceMatrix m = random_matrix(64, 64, 0.3, 4);
  seed_both(3, 12);
  const double first = error_rate(m, 3, 20);
  // Only mt is set back, so the second call differs from the first through the advanced rand()
  // sequence alone.
  mt.seed(12);
  const double second = error_rate(m, 3, 20);
  seed_both(3, 12);
  EXPECT_EQ(error_rate(m, 3, 20), first);
  EXPECT_NE(first, second);
}

TEST(ErrorRate, TargetAmongAllInputsOrConstantMatrixGivesZero) {
  RecurrenceMatrix m = random_matrix(48, 48, 0.5, 6);
  // With all 48 columns as inputs, whichever target is drawn is among them.
  EXPECT_EQ(error_rate(m, 48, 30), 0.0);
  RecurrenceMatrix all = RecurrenceMatrix::Constant(24, 24, true);
  EXPECT_EQ(error_rate(all, 5, 30), 0.0);
  RecurrenceMatrix none = RecurrenceMatrix::Constant(24, 24, false);
  EXPECT_EQ(error_rate(none, 5, 30), 0.0);
}

TEST(ErrorRate, TwoColumnsAlwaysTargetColumnOne) {
  RecurrenceMatrix m = RecurrenceMatrix::Constant(16, 2, false);
  m.col(0).head(5).setConstant(true);  // as a target: 11 errors without inputs
  m.col(1).tail(3).setConstant(true);  // as a target: 13 errors without inputs
  // A mean of exactly 13 needs column 1 in each trial, as a single trial on column 0 would add 11
  // and lower it.
  EXPECT_EQ(error_rate(m, 0, 50), 13.0);
}

TEST(ErrorRate, NoTrialsOrOutOfContractCallsGiveNaNWithoutDrawing) {
  RecurrenceMatrix m = random_matrix(16, 16, 0.5, 2);
  RecurrenceMatrix one = RecurrenceMatrix::Constant(16, 1, true);
  std::srand(8);
  const std::mt19937 before = mt;
  EXPECT_TRUE(std::isnan(error_rate(m, 3, 0)));
  // More inputs than the 16 columns would read past the end of the shuffled order.
  EXPECT_TRUE(std::isnan(error_rate(m, 17, 5)));
  EXPECT_TRUE(std::isnan(error_rate(m, -1, 5)));
  EXPECT_TRUE(std::isnan(error_rate(m, 3, -2)));
  EXPECT_TRUE(std::isnan(error_rate(one, 0, 5)));
  EXPECT_EQ(mt, before);
  const int next = std::rand();
  std::srand(8);
  EXPECT_EQ(std::rand(), next);
}

}  // namespace
