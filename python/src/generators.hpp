#pragma once

// The named generators of `rpcover generate`, with the same names, parameters and defaults.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rpcover::python {

// Returns every generator's name with its parameters and their defaults, in the command's
// order (the parameter skip, which every generator takes, is not listed).
std::vector<std::pair<std::string, std::vector<std::pair<std::string, double>>>>
generator_defaults();

// Returns n samples of the generator `name` with `params` over its defaults, after seeding
// the process engine with `seed` (the random generators draw from it) and dropping the first
// params["skip"] samples. Throws std::invalid_argument for an unknown name or parameter, n < 1,
// a skip that is not a whole number >= 0, and a series driven to a non-finite value.
std::vector<double> generate_series(const std::string& name, long long n,
                                    const std::map<std::string, double>& params,
                                    std::uint32_t seed);

}  // namespace rpcover::python
