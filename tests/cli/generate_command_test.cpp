#include "cli/generate_command.hpp"

#include <gtest/gtest.h>

#include "cli/errors.hpp"
#include "cli/input_reader.hpp"
#include "signals/deterministic_series.hpp"
#include "signals/random_source.hpp"
#include "signals/stochastic_series.hpp"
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

TEST(Generate, EqualsTheLibraryGenerators) {
  EXPECT_EQ(generate_series(settings("logistic", 500)), setchaos_logistic(500, 3.8, 0.1));
  EXPECT_EQ(generate_series(settings("logistic", 50, {"r=3.9", "x0=0.2"})),
            setchaos_logistic(50, 3.9, 0.2));
  EXPECT_EQ(generate_series(settings("henon", 300)), setchaos_henon(300, 1.4, 0.3, 0.1, 0.1));
  EXPECT_EQ(generate_series(settings("lorenz", 300)),
            setchaos_lorentz(300, 10, 28, 8.0 / 3.0, 0.01, 1, 1, 1));
  EXPECT_EQ(generate_series(settings("roessler", 300, {"a=0.25", "b=0.25", "c=4"})),
            setchaos_rossler(300, 0.25, 0.25, 4, 0.05, 1, 1, 1));
  EXPECT_EQ(generate_series(settings("sine", 80)), setlinear_sine(80, 0.15707963267948966));
  mt.seed(9);
  const Series ar = setlinear_ar_simple(400, -0.8, 0.5, 0.1);
  EXPECT_EQ(generate_series(settings("ar", 400, {}, 9)), ar);
  mt.seed(9);
  const Series noise = setrandom(400);
  EXPECT_EQ(generate_series(settings("random", 400, {}, 9)), noise);
  EXPECT_NE(generate_series(settings("random", 400, {}, 10)), noise);
}

TEST(Generate, SkipDropsTheFirstSamples) {
  const Series full = setchaos_logistic(130, 3.8, 0.1);
  EXPECT_EQ(generate_series(settings("logistic", 100, {"skip=30"})),
            Series(full.begin() + 30, full.end()));
}

TEST(Generate, RejectsBadRequests) {
  EXPECT_THROW(generate_series(settings("nosuch", 10)), UsageError);
  EXPECT_THROW(generate_series(settings("sine", 0)), UsageError);
  EXPECT_THROW(generate_series(settings("sine", 10, {"period=3"})), UsageError);
  EXPECT_THROW(generate_series(settings("sine", 10, {"step"})), UsageError);
  EXPECT_THROW(generate_series(settings("sine", 10, {"step=1x"})), UsageError);
  EXPECT_THROW(generate_series(settings("sine", 10, {"skip=1.5"})), UsageError);
  EXPECT_THROW(generate_series(settings("logistic", 100, {"r=5"})), DataError);
}

TEST(Generate, ProgramWritesValuesThatReadBackExactly) {
  const cli_test::CliResult run =
      cli_test::run_cli({"generate", "lorenz", "1000", "--param", "dt=0.005"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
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
