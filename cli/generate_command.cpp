#include "cli/generate_command.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <fast_float/fast_float.h>
#include <climits>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>

#include "cli/atomic_file.hpp"
#include "cli/errors.hpp"
#include "signals/deterministic_series.hpp"
#include "signals/random_source.hpp"
#include "signals/stochastic_series.hpp"

namespace rpcover::cli {

namespace {

struct Parameter {
  const char* key;
  double value;
  const char* meaning;
};

using Values = std::map<std::string, double>;

struct Generator {
  const char* name;
  const char* description;
  std::vector<Parameter> parameters;
  std::function<Series(int n, const Values& p)> make;
};

const std::vector<Generator>& generators() {
  static const std::vector<Generator> list = {
      {"logistic",
       "logistic map x' = r x (1 - x)",
       {{"r", 3.8, "growth rate"}, {"x0", 0.1, "start"}},
       [](int n, const Values& p) { return setchaos_logistic(n, p.at("r"), p.at("x0")); }},
      {"henon",
       "x of the Henon map x' = 1 - a x^2 + b y, y' = x",
       {{"a", 1.4, ""}, {"b", 0.3, ""}, {"x0", 0.1, "start"}, {"y0", 0.1, "start"}},
       [](int n, const Values& p) {
         return setchaos_henon(n, p.at("a"), p.at("b"), p.at("x0"), p.at("y0"));
       }},
      {"lorenz",
       "x of the Lorenz system, forward-Euler steps of dt",
       {{"sigma", 10, ""},
        {"rho", 28, ""},
        {"beta", 8.0 / 3.0, ""},
        {"dt", 0.01, "step"},
        {"x0", 1, "start"},
        {"y0", 1, "start"},
        {"z0", 1, "start"}},
       [](int n, const Values& p) {
         return setchaos_lorentz(n, p.at("sigma"), p.at("rho"), p.at("beta"), p.at("dt"),
                                 p.at("x0"), p.at("y0"), p.at("z0"));
       }},
      {"roessler",
       "x of the Roessler system, forward-Euler steps of dt",
       {{"a", 0.2, ""},
        {"b", 0.2, ""},
        {"c", 5.7, ""},
        {"dt", 0.05, "step"},
        {"x0", 1, "start"},
        {"y0", 1, "start"},
        {"z0", 1, "start"}},
       [](int n, const Values& p) {
         return setchaos_rossler(n, p.at("a"), p.at("b"), p.at("c"), p.at("dt"), p.at("x0"),
                                 p.at("y0"), p.at("z0"));
       }},
      {"sine",
       "sin of a phase growing by step per sample (default: period 40)",
       {{"step", 0.15707963267948966, "phase step"}},
       [](int n, const Values& p) { return setlinear_sine(n, p.at("step")); }},
      {"ar",
       "AR(1) x' = a x + N(0, sigma), seeded by --seed",
       {{"a", -0.8, ""}, {"sigma", 0.5, "noise deviation"}, {"x0", 0.1, "start"}},
       [](int n, const Values& p) {
         return setlinear_ar_simple(n, p.at("a"), p.at("sigma"), p.at("x0"));
       }},
      {"random",
       "uniform noise on [0, 1), seeded by --seed",
       {},
       [](int n, const Values&) { return setrandom(n); }},
  };
  return list;
}

const Generator& find_generator(const std::string& name) {
  for (const Generator& g : generators()) {
    if (name == g.name) return g;
  }
  std::vector<std::string> names;
  for (const Generator& g : generators()) names.emplace_back(g.name);
  throw UsageError(
      fmt::format("no generator named \"{}\" (generators: {})", name, fmt::join(names, ", ")));
}

double parse_parameter_value(const std::string& assignment, std::string_view text) {
  double value = 0;
  const auto result = fast_float::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
      !std::isfinite(value)) {
    throw UsageError(fmt::format("--param {}: \"{}\" is not a finite number", assignment, text));
  }
  return value;
}

}  // namespace

std::vector<double> generate_series(const GenerateSettings& settings) {
  const Generator& generator = find_generator(settings.name);
  Values values;
  for (const Parameter& p : generator.parameters) values[p.key] = p.value;
  values["skip"] = 0;
  for (const std::string& assignment : settings.parameters) {
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) {
      throw UsageError(fmt::format("--param {}: expected KEY=VALUE", assignment));
    }
    const std::string key = assignment.substr(0, equals);
    if (values.count(key) == 0) {
      std::vector<std::string> keys;
      for (const Parameter& p : generator.parameters) keys.emplace_back(p.key);
      keys.emplace_back("skip");
      throw UsageError(fmt::format("--param {}: {} has no parameter \"{}\" (parameters: {})",
                                   assignment, generator.name, key, fmt::join(keys, ", ")));
    }
    values[key] =
        parse_parameter_value(assignment, std::string_view(assignment).substr(equals + 1));
  }
  const double skip = values["skip"];
  if (skip < 0 || skip != std::floor(skip)) {
    throw UsageError(fmt::format("--param skip: {} is not a whole number of samples", skip));
  }
  if (settings.length < 1) throw UsageError("N must be 1 or more");
  if (static_cast<double>(settings.length) + skip > INT_MAX) {
    throw UsageError(fmt::format("N + skip must be at most {}", INT_MAX));
  }
  mt.seed(settings.seed);
  const int total = static_cast<int>(settings.length + static_cast<long long>(skip));
  Series series = generator.make(total, values);
  series.erase(series.begin(), series.begin() + static_cast<std::ptrdiff_t>(skip));
  for (std::size_t i = 0; i < series.size(); ++i) {
    if (!std::isfinite(series[i])) {
      throw DataError(fmt::format("{}: sample {} is not finite ({}); choose other parameters",
                                  generator.name, i, series[i]));
    }
  }
  return series;
}

std::string generator_list() {
  std::string text =
      "Generators (parameters with their defaults; every one also takes skip=0, "
      "the samples dropped from the start):\n";
  for (const Generator& g : generators()) {
    std::vector<std::string> defaults;
    for (const Parameter& p : g.parameters)
      defaults.push_back(fmt::format("{}={}", p.key, p.value));
    text += fmt::format("  {:<9} {}\n", g.name, g.description);
    if (!defaults.empty()) text += fmt::format("  {:<9} {}\n", "", fmt::join(defaults, " "));
  }
  return text;
}

std::string series_text(const std::vector<double>& series) {
  std::string text;
  text.reserve(series.size() * 20);
  for (double v : series) fmt::format_to(std::back_inserter(text), "{}\n", v);
  return text;
}

Subcommand add_generate_command(CLI::App& app) {
  auto settings = std::make_shared<GenerateSettings>();
  CLI::App* sub = app.add_subcommand("generate", "write a series of one of the generators");
  sub->add_option("name", settings->name, "generator")->required()->type_name("NAME");
  sub->add_option("n", settings->length, "number of samples")->required()->type_name("N");
  sub->add_option("-p,--param", settings->parameters, "set a parameter of the generator")
      ->type_name("KEY=VALUE")
      ->allow_extra_args(false);
  sub->add_option("--seed", settings->seed, "seed of the random generators (ar, random)")
      ->capture_default_str();
  sub->add_option("-o,--output", settings->output, "write to this file instead of standard output")
      ->type_name("FILE");
  sub->footer(generator_list() +
              "\nOne value a line, written so that it reads back to the same double.\n"
              "Examples:\n"
              "  rpcover generate logistic 1000 > logistic.txt\n"
              "  rpcover generate lorenz 5000 --param dt=0.005 --param skip=1000 -o lorenz.txt\n"
              "  rpcover generate ar 2000 --seed 7 | rpcover rqa -m 2 -e 0.3\n");
  return {sub,
          [settings] { write_output(settings->output, series_text(generate_series(*settings))); }};
}

}  // namespace rpcover::cli
