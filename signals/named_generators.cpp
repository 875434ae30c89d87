/*
 * Turns a generator name and a set of parameter values into a finished series. One static table
 * pairs each public description with a function that reads its arguments from a map by key. A
 * request looks up the entry, lays the caller's values over the defaults, checks skip and length,
 * seeds the shared engine, runs the function and drops the skipped samples. The checks come before
 * the seeding, so a refused request leaves the engine as it was.
 */
#include "signals/named_generators.hpp"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "signals/deterministic_series.hpp"
#include "signals/random_source.hpp"
#include "signals/stochastic_series.hpp"

namespace rpcover {
namespace {

using Values = std::map<std::string, double, std::less<>>;
using Make = std::function<Series(int n, const Values& p)>;

struct Entry {
  NamedGenerator generator;
  Make make;
};

// The table is built on the first call and lives until the program ends, so references into it
// stay valid. Each function reads its values with at(), which throws std::out_of_range for a
// missing key, so every key it uses must also stand in the parameter list of the same entry.
const std::vector<Entry>& entries() {
  static const std::vector<Entry> list = {
      {{"logistic", "logistic map x' = r x (1 - x)", {{"r", 3.8}, {"x0", 0.1}}},
       [](int n, const Values& p) { return setchaos_logistic(n, p.at("r"), p.at("x0")); }},
      {{"henon",
        "x of the Henon map x' = 1 - a x^2 + b y, y' = x",
        {{"a", 1.4}, {"b", 0.3}, {"x0", 0.1}, {"y0", 0.1}}},
       [](int n, const Values& p) {
         return setchaos_henon(n, p.at("a"), p.at("b"), p.at("x0"), p.at("y0"));
       }},
      {{"lorenz",
        "x of the Lorenz system, forward-Euler steps of dt",
        {{"sigma", 10},
         {"rho", 28},
         {"beta", 8.0 / 3.0},
         {"dt", 0.01},
         {"x0", 1},
         {"y0", 1},
         {"z0", 1}}},
       [](int n, const Values& p) {
         return setchaos_lorentz(n, p.at("sigma"), p.at("rho"), p.at("beta"), p.at("dt"),
                                 p.at("x0"), p.at("y0"), p.at("z0"));
       }},
      {{"roessler",
        "x of the Roessler system, forward-Euler steps of dt",
        {{"a", 0.2}, {"b", 0.2}, {"c", 5.7}, {"dt", 0.05}, {"x0", 1}, {"y0", 1}, {"z0", 1}}},
       [](int n, const Values& p) {
         return setchaos_rossler(n, p.at("a"), p.at("b"), p.at("c"), p.at("dt"), p.at("x0"),
                                 p.at("y0"), p.at("z0"));
       }},
      {{"sine",
        "sin of a phase growing by step per sample (default: period 40)",
        {{"step", 0.15707963267948966}}},
       [](int n, const Values& p) { return setlinear_sine(n, p.at("step")); }},
      {{"ar",
        "AR(1) x' = a x + N(0, sigma), seeded by --seed",
        {{"a", -0.8}, {"sigma", 0.5}, {"x0", 0.1}}},
       [](int n, const Values& p) {
         return setlinear_ar_simple(n, p.at("a"), p.at("sigma"), p.at("x0"));
       }},
      {{"random", "uniform noise on [0, 1), seeded by --seed", {}},
       [](int n, const Values&) { return setrandom(n); }},
  };
  return list;
}

// The names passed over are collected during the search, so that a failed lookup can list them
// all. The match is exact, including case.
const Entry& find_entry(std::string_view name) {
  std::string names;
  for (const Entry& e : entries()) {
    if (name == e.generator.name) return e;
    names += (names.empty() ? "" : ", ") + e.generator.name;
  }
  throw std::invalid_argument("no generator named \"" + std::string(name) +
                              "\" (generators: " + names + ")");
}

// Returns the shortest text that reads back to v, fixed for exponents -4 to 15 and
// scientific otherwise ("1.5", "0.0001", "1e-05", "inf", "nan"), as the command writes numbers.
std::string number_text(double v) {
  char buffer[400];
  // One byte is held back from to_chars, which writes no terminator, so that strchr and atoi can
  // read the buffer as a C string.
  auto end =
      std::to_chars(buffer, buffer + sizeof buffer - 1, v, std::chars_format::scientific).ptr;
  *end = '\0';
  // The scientific form serves to find the exponent: 1.5 is first written "1.5e+00", giving 0, and
  // is then rewritten as "1.5", while "1e-05" gives -5 and stays. "inf" and "nan" hold no 'e'.
  const char* e = std::strchr(buffer, 'e');
  const int exponent = e != nullptr ? std::atoi(e + 1) : 0;
  if (v == 0 || (std::isfinite(v) && exponent >= -4 && exponent < 16)) {
    end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed).ptr;
  }
  // The fixed form may be shorter than the text it overwrites, so the string must stop at end and
  // not at the terminator.
  return std::string(buffer, end);
}

}  // namespace

const std::vector<NamedGenerator>& named_generators() {
  // This list holds copies of the table's descriptions, so its elements have other addresses than
  // those find_named_generator returns.
  static const std::vector<NamedGenerator> list = [] {
    std::vector<NamedGenerator> generators;
    for (const Entry& e : entries()) generators.push_back(e.generator);
    return generators;
  }();
  return list;
}

const NamedGenerator& find_named_generator(std::string_view name) {
  return find_entry(name).generator;
}

void check_generator_parameter(const NamedGenerator& generator, std::string_view key) {
  std::string keys;
  for (const GeneratorParameter& p : generator.parameters) {
    if (key == p.name) return;
    keys += p.name + ", ";
  }
  // skip is tested apart because it is in no parameter list. Each collected key ends in a comma,
  // so the message reads "r, x0, skip", or just "skip" for a generator without parameters.
  if (key == "skip") return;
  throw std::invalid_argument(generator.name + " has no parameter \"" + std::string(key) +
                              "\" (parameters: " + keys + "skip)");
}

void check_generator_skip(double skip) {
  // NaN passes the first test but differs from its own floor, so the second refuses it. Infinity
  // equals its floor and gets through.
  if (skip < 0 || skip != std::floor(skip)) {
    throw std::invalid_argument("skip: " + number_text(skip) + " is not a whole number of samples");
  }
}

Series generate_named_series(std::string_view name, long long n,
                             const std::map<std::string, double>& parameters, std::uint32_t seed) {
  const Entry& entry = find_entry(name);
  Values values;
  // Defaults go in first, so every key the entry's function looks up exists even when the caller
  // gives none.
  for (const GeneratorParameter& p : entry.generator.parameters) values[p.name] = p.default_value;
  values["skip"] = 0;
  for (const auto& [key, value] : parameters) {
    check_generator_parameter(entry.generator, key);
    values[key] = value;
  }
  const double skip = values["skip"];
  check_generator_skip(skip);
  if (n < 1) throw std::invalid_argument("n must be 1 or more");
  // The sum is formed in double, so a huge n or an infinite skip cannot overflow an integer. Once
  // it passes, both values fit an int and the casts below are exact.
  if (static_cast<double>(n) + skip > INT_MAX) {
    throw std::invalid_argument("n + skip must be at most " + std::to_string(INT_MAX));
  }
  mt.seed(seed);
  Series series = entry.make(static_cast<int>(n + static_cast<long long>(skip)), values);
  // With n = 1000 and skip = 500, the function makes 1500 samples and the first 500 go here. The
  // check that follows therefore numbers samples from the first one kept.
  series.erase(series.begin(), series.begin() + static_cast<std::ptrdiff_t>(skip));
  for (std::size_t i = 0; i < series.size(); ++i) {
    if (!std::isfinite(series[i])) {
      throw std::domain_error(entry.generator.name + ": sample " + std::to_string(i) +
                              " is not finite (" + number_text(series[i]) +
                              "); choose other parameters");
    }
  }
  return series;
}

}  // namespace rpcover
