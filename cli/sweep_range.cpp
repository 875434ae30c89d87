/*
 * Turns the text of a sweep option into the list of values to run. The text is cut at its colons,
 * the number of parts selects the form, and each part must parse to its last character, so blanks,
 * trailing text and empty parts are refused. Both builders check the size of the list before
 * filling it, and report bad text as a UsageError that names the option.
 */
#include "cli/sweep_range.hpp"

#include <fmt/format.h>

#include <string>

#include <fast_float/fast_float.h>
#include <charconv>
#include <cmath>

#include "cli/errors.hpp"

namespace rpcover::cli {

namespace {

constexpr std::size_t kMostValues = 100000;

// Keeps empty parts: "1::3" gives "1", "" and "3", and empty text gives one empty part, so callers
// may read p[0] without a check. The views point into the caller's text.
std::vector<std::string_view> parts(std::string_view text) {
  std::vector<std::string_view> out;
  while (true) {
    const std::size_t colon = text.find(':');
    out.push_back(text.substr(0, colon));
    if (colon == std::string_view::npos) return out;
    text.remove_prefix(colon + 1);
  }
}

bool read_real(std::string_view text, double& value) {
  const auto r = fast_float::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size() &&
         std::isfinite(value);
}

bool read_integer(std::string_view text, long long& value) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}  // namespace

bool is_range(std::string_view text) { return text.find(':') != std::string_view::npos; }

std::vector<double> real_range(std::string_view option, std::string_view text, bool logarithmic) {
  const std::vector<std::string_view> p = parts(text);
  double a = 0, b = 0;
  long long k = 1;
  const bool single = p.size() == 1 && read_real(p[0], a);
  const bool full =
      p.size() == 3 && read_real(p[0], a) && read_real(p[1], b) && read_integer(p[2], k);
  if (!single && !full) {
    throw UsageError(fmt::format("{}: \"{}\" is not a value or A:B:K", option, text));
  }
  if (single) return {a};
  if (k < 1 || static_cast<std::size_t>(k) > kMostValues) {
    throw UsageError(fmt::format("{}: K must be between 1 and {}, not {}", option, kMostValues, k));
  }
  if (logarithmic && (a <= 0 || b <= 0)) {
    throw UsageError(fmt::format("{}: a logarithmic range needs A and B above 0", option));
  }
  std::vector<double> values;
  for (long long i = 0; i < k; ++i) {
    // K = 1 would divide by zero, so t stays 0 and "A:B:1" gives A alone. For "1:100:3" the middle
    // t is 0.5, which gives 50.5, or 10 when logarithmic.
    const double t = k == 1 ? 0 : static_cast<double>(i) / static_cast<double>(k - 1);
    const double v =
        logarithmic ? std::exp(std::log(a) + t * (std::log(b) - std::log(a))) : a + t * (b - a);
    // As a user would write it: 0.1, not 0.09999999999999998.
    values.push_back(std::stod(fmt::format("{:.12g}", v)));
  }
  // Rounding and exp(log(A)) can shift an end, so both are put back as read. With K = 1 the front
  // is also the back, and B must not replace A.
  values.front() = a;
  if (k > 1) values.back() = b;
  return values;
}

std::vector<long long> integer_range(std::string_view option, std::string_view text) {
  const std::vector<std::string_view> p = parts(text);
  long long a = 0, b = 0, s = 1;
  const bool ok =
      (p.size() == 1 && read_integer(p[0], a)) ||
      (p.size() == 2 && read_integer(p[0], a) && read_integer(p[1], b)) ||
      (p.size() == 3 && read_integer(p[0], a) && read_integer(p[1], b) && read_integer(p[2], s));
  if (!ok)
    throw UsageError(fmt::format("{}: \"{}\" is not a whole number, A:B or A:B:S", option, text));
  if (p.size() == 1) return {a};
  if (a > b || s < 1) {
    throw UsageError(fmt::format("{}: \"{}\" needs A <= B and a step of 1 or more", option, text));
  }
  // Counts steps, one fewer than values: "1:10:4" has 9 / 4 = 2 steps and gives 1, 5, 9. The
  // subtraction is unsigned because b - a can overflow long long; as a <= b, it wraps to the true
  // distance.
  if ((static_cast<unsigned long long>(b) - static_cast<unsigned long long>(a)) /
          static_cast<unsigned long long>(s) >=
      kMostValues) {
    throw UsageError(fmt::format("{}: \"{}\" has more than {} values", option, text, kMostValues));
  }
  std::vector<long long> values;
  for (long long v = a; v <= b; v += s) values.push_back(v);
  return values;
}

}  // namespace rpcover::cli
