/*
 * Maps surrogate methods to and from their text names by searching one shared table, so a listed
 * method's name parses back to that method.
 */
#include "surrogates/surrogate_options.hpp"

#include <array>
#include <stdexcept>
#include <string>
#include <utility>

namespace rpcover {

namespace {

// A new method needs a row here, a larger size and its name in the error text below.
constexpr std::array<std::pair<std::string_view, SurrogateMethod>, 6> kMethods{{
    {"shuffle", SurrogateMethod::shuffle},
    {"block", SurrogateMethod::block},
    {"fourier", SurrogateMethod::fourier},
    {"aaft", SurrogateMethod::aaft},
    {"iaaft", SurrogateMethod::iaaft},
    {"twin", SurrogateMethod::twin},
}};

}  // namespace

SurrogateMethod parse_surrogate_method(std::string_view name) {
  for (const auto& [known, method] : kMethods) {
    if (known == name) return method;
  }
  throw std::invalid_argument(
      "method must be shuffle, block, fourier, aaft, iaaft or twin, not \"" + std::string(name) +
      "\"");
}

std::string_view surrogate_method_name(SurrogateMethod method) {
  for (const auto& [known, m] : kMethods) {
    if (m == method) return known;
  }
  // Reached only for a value without a table row.
  return "unknown";
}

}  // namespace rpcover
