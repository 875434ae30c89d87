/*
 * Checks the layer that picks a series generator by name, fills in default parameters and turns
 * bad requests into readable errors. A request carries a name, a length, a map of overrides and a
 * seed, and its result is compared with a direct call of the matching generator. Error cases are
 * compared by their full message text, so any rewording has to be repeated here.
 */
#include "signals/named_generators.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "signals/deterministic_series.hpp"
#include "signals/random_source.hpp"
#include "signals/stochastic_series.hpp"

namespace rpcover {
namespace {

using Parameters = std::map<std::string, double>;

// The order matters beyond this list, since the message for an unknown name prints the generators
// in the same sequence.
TEST(NamedGenerators, ListsTheGeneratorsInOrderWithTheirDefaults) {
  std::vector<std::string> names;
  for (const NamedGenerator& g : named_generators()) names.push_back(g.name);
  EXPECT_EQ(names, (std::vector<std::string>{"logistic", "henon", "lorenz", "roessler", "sine",
                                             "ar", "random"}));
  const NamedGenerator& logistic = find_named_generator("logistic");
  ASSERT_EQ(logistic.parameters.size(), 2u);
  EXPECT_EQ(logistic.parameters[0].name, "r");
  EXPECT_EQ(logistic.parameters[0].default_value, 3.8);
  EXPECT_TRUE(find_named_generator("random").parameters.empty());
}

// An empty map exercises the defaults, and a partial map shows that the other parameters keep
// theirs: roessler still gets step 0.05 and starts of 1.
TEST(NamedGenerators, EqualTheLibraryGenerators) {
  EXPECT_EQ(generate_named_series("logistic", 500, {}, 1), setchaos_logistic(500, 3.8, 0.1));
  EXPECT_EQ(generate_named_series("logistic", 50, {{"r", 3.9}, {"x0", 0.2}}, 1),
            setchaos_logistic(50, 3.9, 0.2));
  EXPECT_EQ(generate_named_series("henon", 300, {}, 1), setchaos_henon(300, 1.4, 0.3, 0.1, 0.1));
  EXPECT_EQ(generate_named_series("lorenz", 300, {}, 1),
            setchaos_lorentz(300, 10, 28, 8.0 / 3.0, 0.01, 1, 1, 1));
  EXPECT_EQ(generate_named_series("roessler", 300, {{"a", 0.25}, {"b", 0.25}, {"c", 4}}, 1),
            setchaos_rossler(300, 0.25, 0.25, 4, 0.05, 1, 1, 1));
  EXPECT_EQ(generate_named_series("sine", 80, {}, 1), setlinear_sine(80, 0.15707963267948966));
  // The direct call advances mt, so the named call matches only if it starts afresh from the seed
  // it is given.
  mt.seed(9);
  const Series ar = setlinear_ar_simple(400, -0.8, 0.5, 0.1);
  EXPECT_EQ(generate_named_series("ar", 400, {}, 9), ar);
  mt.seed(9);
  const Series noise = setrandom(400);
  EXPECT_EQ(generate_named_series("random", 400, {}, 9), noise);
  EXPECT_NE(generate_named_series("random", 400, {}, 10), noise);
}

// The length counts the samples returned, not those computed: 100 with a skip of 30 needs a run of
// 130, of which the last 100 remain.
TEST(NamedGenerators, SkipDropsTheFirstSamples) {
  const Series full = setchaos_logistic(130, 3.8, 0.1);
  EXPECT_EQ(generate_named_series("logistic", 100, {{"skip", 30}}, 1),
            Series(full.begin() + 30, full.end()));
}

// Returns the message of the exception of type E that `call` throws, or "" for none.
template <typename E, typename Call>
std::string message_of(Call call) {
  // Only exceptions of type E are turned into text. Another type escapes to the test framework and
  // fails the test, so the helper checks the type as well as the message.
  try {
    call();
  } catch (const E& e) {
    return e.what();
  }
  return "";
}

TEST(NamedGenerators, BadRequestsNameTheirFault) {
  struct Case {
    std::string name;
    long long n;
    Parameters parameters;
    std::string message;
  };
  // The parameter list in a message includes skip, which even random accepts. The last case asks
  // for 2147483647 + 1 samples in total, one more than the limit.
  const std::vector<Case> cases = {
      {"chaos",
       10,
       {},
       "no generator named \"chaos\" (generators: logistic, henon, lorenz, roessler, sine, ar, "
       "random)"},
      {"logistic", 10, {{"q", 1}}, "logistic has no parameter \"q\" (parameters: r, x0, skip)"},
      {"random", 10, {{"a", 1}}, "random has no parameter \"a\" (parameters: skip)"},
      {"sine", 10, {{"skip", 1.5}}, "skip: 1.5 is not a whole number of samples"},
      {"sine", 10, {{"skip", 0.0001}}, "skip: 0.0001 is not a whole number of samples"},
      {"sine", 10, {{"skip", -2}}, "skip: -2 is not a whole number of samples"},
      {"sine", 0, {}, "n must be 1 or more"},
      {"sine", INT_MAX, {{"skip", 1}}, "n + skip must be at most 2147483647"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(message_of<std::invalid_argument>(
                  [&] { generate_named_series(c.name, c.n, c.parameters, 1); }),
              c.message)
        << c.name;
  }
  // With r = 5 the series leaves [0, 1] at once: 0.1, 0.45, 1.2375, -1.47, -18.1. The magnitude
  // then roughly squares each step until it overflows at index 12, counted from 0.
  EXPECT_EQ(message_of<std::domain_error>([] {
              generate_named_series("logistic", 100, {{"r", 5}}, 1);
            }),
            "logistic: sample 12 is not finite (-inf); choose other parameters");
}

}  // namespace
}  // namespace rpcover
