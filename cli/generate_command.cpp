/*
 * Turns a generator's name, a length and KEY=VALUE texts into a series and writes it as text, one
 * number a line. generate_series checks the request step by step, from the name to the sum of N
 * and skip, and rewords the library's invalid_argument as UsageError and its domain_error as
 * DataError. The subcommand's callback passes the result through series_text to write_output, so
 * the series is complete in memory before the output is touched.
 */
#include "cli/generate_command.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <fast_float/fast_float.h>
#include <climits>
#include <cmath>
#include <iterator>
#include <map>
#include <stdexcept>

#include <CLI/CLI.hpp>

#include "cli/atomic_file.hpp"
#include "cli/errors.hpp"
#include "cli/option_checks.hpp"
#include "signals/named_generators.hpp"

namespace rpcover::cli {

namespace {

// Parses the whole of `text` as one number. from_chars stops at the first character that does not
// fit, so the end pointer is compared too: "1.5x" stops after "1.5" and is refused. It also
// accepts "inf" and "nan", which the isfinite test turns away.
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
  const NamedGenerator* generator = nullptr;
  try {
    generator = &find_named_generator(settings.name);
  } catch (const std::invalid_argument& e) {
    throw UsageError(e.what());
  }
  std::map<std::string, double> values;
  for (const std::string& assignment : settings.parameters) {
    // Splits at the first '=', so "a=1=2" has the key "a" and the value "1=2", which the number
    // parser then refuses.
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) {
      throw UsageError(fmt::format("--param {}: expected KEY=VALUE", assignment));
    }
    const std::string key = assignment.substr(0, equals);
    try {
      check_generator_parameter(*generator, key);
    } catch (const std::invalid_argument& e) {
      throw UsageError(fmt::format("--param {}: {}", assignment, e.what()));
    }
    // Assigning through the key lets a repeated parameter replace the earlier one: the last
    // --param wins.
    values[key] =
        parse_parameter_value(assignment, std::string_view(assignment).substr(equals + 1));
  }
  const double skip = values.count("skip") != 0 ? values.at("skip") : 0.0;
  try {
    check_generator_skip(skip);
  } catch (const std::invalid_argument& e) {
    throw UsageError(fmt::format("--param {}", e.what()));
  }
  // The library's checks of n, in the words of this command's argument N.
  if (settings.length < 1) throw UsageError("N must be 1 or more");
  // Summed as doubles, so a huge N cannot overflow before the comparison. N = 2147483647 with skip
  // = 1 gives 2147483648 and is refused.
  if (static_cast<double>(settings.length) + skip > INT_MAX) {
    throw UsageError(fmt::format("N + skip must be at most {}", INT_MAX));
  }
  try {
    return generate_named_series(settings.name, settings.length, values, settings.seed);
  } catch (const std::domain_error& e) {
    throw DataError(e.what());
  }
}

std::string generator_list() {
  std::string text =
      "Generators (parameters with their defaults; every one also takes skip=0, "
      "the samples dropped from the start):\n";
  for (const NamedGenerator& g : named_generators()) {
    std::vector<std::string> defaults;
    for (const GeneratorParameter& p : g.parameters) {
      defaults.push_back(fmt::format("{}={}", p.name, p.default_value));
    }
    // The name is padded to 9 columns; the defaults line pads an empty name the same way, so both
    // texts start in one column.
    text += fmt::format("  {:<9} {}\n", g.name, g.description);
    if (!defaults.empty()) text += fmt::format("  {:<9} {}\n", "", fmt::join(defaults, " "));
  }
  return text;
}

std::string series_text(const std::vector<double>& series) {
  std::string text;
  text.reserve(series.size() * 20);
  // fmt's plain "{}" writes the shortest digits that read back to the same double.
  for (double v : series) fmt::format_to(std::back_inserter(text), "{}\n", v);
  return text;
}

Subcommand add_generate_command(CLI::App& app) {
  // Shared because the options store into these fields during parsing, after this function has
  // returned; the callback's copy keeps them alive.
  auto settings = std::make_shared<GenerateSettings>();
  CLI::App* sub = app.add_subcommand("generate", "write a series of one of the generators");
  sub->add_option("name", settings->name, "generator")->required()->type_name("NAME");
  sub->add_option("n", settings->length, "number of samples")->required()->type_name("N");
  // An option bound to a vector would otherwise also swallow the words after its value, such as
  // NAME and N; now each -p takes one.
  sub->add_option("-p,--param", settings->parameters, "set a parameter of the generator")
      ->type_name("KEY=VALUE")
      ->allow_extra_args(false);
  sub->add_option("--seed", settings->seed, "seed of the random generators (ar, random)")
      ->capture_default_str()
      ->check(not_negative());
  sub->add_option("-o,--output", settings->output, "write to this file instead of standard output")
      ->type_name("FILE");
  sub->footer(generator_list() +
              "\nOne value a line, written so that it reads back to the same double.\n"
              "Examples:\n"
              "  rpcover generate logistic 1000 > logistic.txt\n"
              "  rpcover generate lorenz 5000 --param dt=0.005 --param skip=1000 -o lorenz.txt\n"
              "  rpcover generate ar 2000 --seed 7 | rpcover rqa -m 2 -e 0.3\n");
  return {sub, [settings](const MpiContext&) {
            write_output(settings->output, series_text(generate_series(*settings)));
          }};
}

}  // namespace rpcover::cli
