/*
 * Splits a written threshold at its colon, reads each side as a whole number and has
 * corridor_problem judge the pair, so text and numeric bounds meet one rule.
 */
#include "phase/corridor_threshold.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace rpcover {

namespace {

constexpr std::string_view kForm = " is not a corridor A:B with 0 <= A < B";

// Returns the number `text` holds whole, or nothing.
std::optional<double> whole_number(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use: "0.5x" leaves `at` before `end` and is
  // refused.
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

// Returns the shortest text that reads back as `value`.
std::string shortest_text(double value) {
  // The shortest form of a double takes at most 24 characters; to_chars adds no terminator.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string corridor_problem(double inner, double outer) {
  // from_chars also reads "inf" and "nan", so finiteness is tested here.
  if (std::isfinite(inner) && std::isfinite(outer) && inner >= 0 && inner < outer) return {};
  return shortest_text(inner) + ":" + shortest_text(outer) + std::string(kForm);
}

Threshold parse_corridor(std::string_view written) {
  const std::size_t colon = written.find(':');
  const auto fail = [&] {
    return std::invalid_argument(std::string(written) + std::string(kForm));
  };
  if (colon == std::string_view::npos) throw fail();
  const std::optional<double> inner = whole_number(written.substr(0, colon));
  // "1:2:3" fails here, as "2:3" is no whole number.
  const std::optional<double> outer = whole_number(written.substr(colon + 1));
  if (!inner || !outer || !corridor_problem(*inner, *outer).empty()) throw fail();
  // Outer goes first: "0.1:0.5" gives {corridor, 0.5, 0.1}.
  return {ThresholdMode::corridor, *outer, *inner};
}

}  // namespace rpcover
