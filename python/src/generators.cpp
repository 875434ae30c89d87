/*
 * Makes test series by name from a fixed table that pairs each generator's parameters and defaults
 * with a function producing the samples. A request looks up its row, copies the defaults into a
 * map, lays the caller's values over them and checks the result before a sample is computed. The
 * generator then runs for n + skip samples, and the first skip of them are cut off. Listing the
 * defaults reads the same table, so what is listed and what is run cannot differ.
 */
#include "generators.hpp"

#include <climits>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "signals/deterministic_series.hpp"
#include "signals/random_source.hpp"
#include "signals/stochastic_series.hpp"

namespace rpcover::python {
namespace {

using Values = std::map<std::string, double>;

// One row of the table. The parameters are a vector of pairs, not a map, so that listings keep the
// order written here; make may ask p.at() only for names among them, since at() throws for a
// missing key.
struct Generator {
  const char* name;
  std::vector<std::pair<std::string, double>> parameters;
  std::function<Series(int n, const Values& p)> make;
};

// Built on the first call and kept until the process ends, which is why find_generator may hand
// out references into it.
const std::vector<Generator>& generators() {
  static const std::vector<Generator> list = {
      {"logistic",
       {{"r", 3.8}, {"x0", 0.1}},
       [](int n, const Values& p) { return setchaos_logistic(n, p.at("r"), p.at("x0")); }},
      {"henon",
       {{"a", 1.4}, {"b", 0.3}, {"x0", 0.1}, {"y0", 0.1}},
       [](int n, const Values& p) {
         return setchaos_henon(n, p.at("a"), p.at("b"), p.at("x0"), p.at("y0"));
       }},
      {"lorenz",
       {{"sigma", 10},
        {"rho", 28},
        {"beta", 8.0 / 3.0},
        {"dt", 0.01},
        {"x0", 1},
        {"y0", 1},
        {"z0", 1}},
       [](int n, const Values& p) {
         return setchaos_lorentz(n, p.at("sigma"), p.at("rho"), p.at("beta"), p.at("dt"),
                                 p.at("x0"), p.at("y0"), p.at("z0"));
       }},
      {"roessler",
       {{"a", 0.2}, {"b", 0.2}, {"c", 5.7}, {"dt", 0.05}, {"x0", 1}, {"y0", 1}, {"z0", 1}},
       [](int n, const Values& p) {
         return setchaos_rossler(n, p.at("a"), p.at("b"), p.at("c"), p.at("dt"), p.at("x0"),
                                 p.at("y0"), p.at("z0"));
       }},
      {"sine",
       {{"step", 0.15707963267948966}},
       [](int n, const Values& p) { return setlinear_sine(n, p.at("step")); }},
      {"ar",
       {{"a", -0.8}, {"sigma", 0.5}, {"x0", 0.1}},
       [](int n, const Values& p) {
         return setlinear_ar_simple(n, p.at("a"), p.at("sigma"), p.at("x0"));
       }},
      {"random", {}, [](int n, const Values&) { return setrandom(n); }},
  };
  return list;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

const Generator& find_generator(const std::string& name) {
  std::vector<std::string> names;
  for (const Generator& g : generators()) {
    if (name == g.name) return g;
    names.emplace_back(g.name);
  }
  throw std::invalid_argument("no generator named \"" + name + "\" (generators: " + joined(names) +
                              ")");
}

}  // namespace

std::vector<std::pair<std::string, std::vector<std::pair<std::string, double>>>>
generator_defaults() {
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, double>>>> list;
  for (const Generator& g : generators()) list.emplace_back(g.name, g.parameters);
  return list;
}

std::vector<double> generate_series(const std::string& name, long long n,
                                    const std::map<std::string, double>& params,
                                    std::uint32_t seed) {
  const Generator& generator = find_generator(name);
  // The keys of this map are the names allowed: the defaults plus skip. The loop below overwrites
  // existing keys and adds none.
  Values values(generator.parameters.begin(), generator.parameters.end());
  values["skip"] = 0;
  for (const auto& [key, value] : params) {
    if (values.count(key) == 0) {
      std::vector<std::string> keys;
      for (const auto& parameter : generator.parameters) keys.push_back(parameter.first);
      keys.emplace_back("skip");
      throw std::invalid_argument(std::string(generator.name) + " has no parameter \"" + key +
                                  "\" (parameters: " + joined(keys) + ")");
    }
    values[key] = value;
  }
  const double skip = values["skip"];
  // A NaN fails the comparison with its floor and is refused here; infinity passes it and is
  // stopped by the INT_MAX test below.
  if (skip < 0 || skip != std::floor(skip)) {
    throw std::invalid_argument("skip: " + std::to_string(skip) +
                                " is not a whole number of samples");
  }
  if (n < 1) throw std::invalid_argument("n must be 1 or more");
  // The sum is taken in double, so a huge n cannot overflow it; it must fit an int because make
  // takes an int count.
  if (static_cast<double>(n) + skip > INT_MAX) {
    throw std::invalid_argument("n + skip must be at most " + std::to_string(INT_MAX));
  }
  mt.seed(seed);
  // With n = 1000 and skip = 500, make is asked for 1500 samples and the erase leaves the last
  // 1000.
  Series series = generator.make(static_cast<int>(n + static_cast<long long>(skip)), values);
  series.erase(series.begin(), series.begin() + static_cast<std::ptrdiff_t>(skip));
  // Runs after the erase, so i in the message counts the returned samples, not the dropped ones.
  for (std::size_t i = 0; i < series.size(); ++i) {
    if (!std::isfinite(series[i])) {
      throw std::invalid_argument(std::string(generator.name) + ": sample " + std::to_string(i) +
                                  " is not finite; choose other parameters");
    }
  }
  return series;
}

}  // namespace rpcover::python
