#pragma once

// The generators known by name (logistic, henon, lorenz, roessler, sine, ar, random), with
// their parameters and defaults: the series of `rpcover generate` and of rpcover.generate().

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/series.hpp"

namespace rpcover {

// One parameter of a named generator and the value it takes when none is given.
struct GeneratorParameter {
  std::string name;
  double default_value = 0;
};

// A generator of the library under its name.
struct NamedGenerator {
  std::string name;
  std::string description;                     // one line, for a list of generators
  std::vector<GeneratorParameter> parameters;  // skip, which every generator takes, is not listed
};

// Returns the named generators in the order they are listed.
const std::vector<NamedGenerator>& named_generators();

// Returns the generator called `name`. Throws std::invalid_argument
// `no generator named "NAME" (generators: logistic, henon, ...)` for any other name.
const NamedGenerator& find_named_generator(std::string_view name);

// Returns normally when `key` is one of the generator's parameters or skip; throws
// std::invalid_argument `NAME has no parameter "KEY" (parameters: r, x0, skip)` otherwise.
void check_generator_parameter(const NamedGenerator& generator, std::string_view key);

// Returns normally for a whole number of samples to skip (0 or more, infinity included: the
// length check refuses it); throws std::invalid_argument
// `skip: V is not a whole number of samples` for a negative or fractional value or NaN.
void check_generator_skip(double skip);

// Returns n samples of the generator called `name`, its parameters at their defaults except
// where `parameters` sets them, after seeding the process engine mt with `seed` (ar and random
// draw from it) and dropping the first `skip` samples (default 0). Throws
// std::invalid_argument for an unknown name or parameter, a bad skip (see above),
// `n must be 1 or more` and `n + skip must be at most 2147483647`; throws std::domain_error
// `NAME: sample I is not finite (V); choose other parameters` when the parameters drive the
// series to a non-finite value. Parameter values themselves are not checked.
Series generate_named_series(std::string_view name, long long n,
                             const std::map<std::string, double>& parameters, std::uint32_t seed);

}  // namespace rpcover
