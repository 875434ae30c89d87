/*
 * Checks the generate command at two levels: generate_series is called directly with filled
 * settings, and the whole program is run through run_cli with its status, output and error text
 * inspected. Where values are checked, they come from the library's own generators or from a
 * second run, so no reference numbers are kept here.
 */
#include "cli/generate_command.hpp"

#include <gtest/gtest.h>

#include "cli/errors.hpp"
#include "cli/input_reader.hpp"
#include "signals/deterministic_series.hpp"
#include "signals/named_generators.hpp"
#include "tests/cli/run_cli.hpp"

namespace rpcover::cli {
namespace {

GenerateSettings settings(std::string name, long long n, std::vector<std::string> params = {},
                          std::uint32_t seed = 1) {
  GenerateSettings s;
  s.name = std::move(name);
  s.length = n;
  s.parameters = std::move(params);
  s.seed = seed;
  return s;
}

TEST(Generate, PassesParametersSkipAndSeedToTheLibrary) {
  EXPECT_EQ(generate_series(settings("ar", 200, {"a=0.5", "skip=20"}, 9)),
            generate_named_series("ar", 200, {{"a", 0.5}, {"skip", 20}}, 9));
}

TEST(Generate, RejectsBadRequestsInTheCommandsWords) {
  struct Case {
    GenerateSettings settings;
    std::string message;
  };
  // Messages are matched whole, so a change of wording or of the order of generators fails here.
  // The last row is one past the limit: 2147483647 + 1.
  const std::vector<Case> usage = {
      {settings("nosuch", 10),
       "no generator named \"nosuch\" (generators: logistic, henon, "
       "lorenz, roessler, sine, ar, random)"},
      {settings("sine", 0), "N must be 1 or more"},
      {settings("sine", 10, {"period=3"}),
       "--param period=3: sine has no parameter \"period\" (parameters: step, skip)"},
      {settings("sine", 10, {"step"}), "--param step: expected KEY=VALUE"},
      {settings("sine", 10, {"step=1x"}), "--param step=1x: \"1x\" is not a finite number"},
      {settings("sine", 10, {"skip=1.5"}), "--param skip: 1.5 is not a whole number of samples"},
      {settings("sine", 2147483647, {"skip=1"}), "N + skip must be at most 2147483647"},
  };
  for (const Case& c : usage) {
    try {
      generate_series(c.settings);
      // Reached only if nothing was thrown; an exception of another type escapes the catch and
      // fails the test too.
      ADD_FAILURE() << c.message;
    } catch (const UsageError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // The request is well formed and fails only once the values are computed, hence DataError and
  // not UsageError.
  try {
    generate_series(settings("logistic", 100, {"r=5"}));
    ADD_FAILURE() << "r=5";
  } catch (const DataError& e) {
    EXPECT_EQ(std::string(e.what()),
              "logistic: sample 12 is not finite (-inf); choose other parameters");
  }
}

TEST(Generate, ProgramWritesValuesThatReadBackExactly) {
  const cli_test::CliResult run =
      cli_test::run_cli({"generate", "lorenz", "1000", "--param", "dt=0.005"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Equality of doubles is exact, so the printed text must keep enough digits to restore each
  // value. Only dt was given; the command supplies the other arguments itself.
  EXPECT_EQ(parse_columns(run.out, "out").columns.front(),
            setchaos_lorentz(1000, 10, 28, 8.0 / 3.0, 0.005, 1, 1, 1));
  const cli_test::CliResult again = cli_test::run_cli({"generate", "ar", "300", "--seed", "4"});
  EXPECT_EQ(again.out, cli_test::run_cli({"generate", "ar", "300", "--seed", "4"}).out);
  const cli_test::CliResult bad = cli_test::run_cli({"generate", "sine", "5", "-p", "tilt=1"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("sine has no parameter \"tilt\""), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace rpcover::cli
