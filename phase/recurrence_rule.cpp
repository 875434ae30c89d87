/*
 * Decides whether two vectors are recurrent by comparing a distance with a threshold, both squared
 * for the Euclidean norm, so no root is taken. Coordinates are read in place with strides, and a
 * corridor is two such tests, one for each edge. Rules are not checked on the way: check_rule is a
 * separate call.
 */
#include "phase/recurrence_rule.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "phase/detail/strided_distance.hpp"

namespace rpcover {

namespace {

// Every name a norm is known by; the first of each norm is the one norm_name returns.
struct NormAlias {
  std::string_view name;
  Norm norm;
};
// norm_name spells the canonical names itself, so a change to one must be made in both places.
constexpr NormAlias kNormNames[] = {
    {"euclidean", Norm::euclidean}, {"l2", Norm::euclidean},      {"maximum", Norm::maximum},
    {"chebyshev", Norm::maximum},   {"supremum", Norm::maximum},  {"max", Norm::maximum},
    {"manhattan", Norm::manhattan}, {"taxicab", Norm::manhattan}, {"cityblock", Norm::manhattan},
    {"l1", Norm::manhattan},
};

}  // namespace
// Coordinate c of a vector lies c strides after its first: in a space of 5 vectors, vector 2 of
// dimension 3 is read at 2, 7 and 12.
double detail::strided_distance(const double* a, std::size_t a_stride, const double* b,
                                std::size_t b_stride, std::size_t dim, Norm norm) {
  double d = 0;
  for (std::size_t c = 0; c < dim; ++c) {
    const double diff = a[c * a_stride] - b[c * b_stride];
    // Differences of 3 and 4 give 25 (Euclidean, left squared), 4 (maximum) or 7 (manhattan).
    switch (norm) {
      case Norm::euclidean:
        d += diff * diff;
        break;
      case Norm::maximum:
        d = std::max(d, std::abs(diff));
        break;
      case Norm::manhattan:
        d += std::abs(diff);
        break;
    }
  }
  return d;
}

Norm parse_norm(std::string_view name) {
  for (const NormAlias& alias : kNormNames) {
    if (alias.name == name) return alias.norm;
  }
  throw std::invalid_argument(
      "norm must be euclidean (l2), maximum (chebyshev, supremum, max) or manhattan (taxicab, "
      "cityblock, l1), not \"" +
      std::string(name) + "\"");
}

std::string_view norm_name(Norm norm) {
  switch (norm) {
    case Norm::maximum:
      return "maximum";
    case Norm::manhattan:
      return "manhattan";
    case Norm::euclidean:
      break;
  }
  return "euclidean";
}

std::string_view comparison_name(Comparison comparison) {
  return comparison == Comparison::less ? "<" : "<=";
}

void check_rule(const RecurrenceRule& rule) {
  if (!(std::isfinite(rule.eps) && rule.eps > 0)) {
    throw std::invalid_argument("eps must be a finite number above 0");
  }
  // Relies on eps having passed the test above. An inner edge equal to eps is refused, as no
  // distance could lie between them.
  if (rule.eps_in &&
      !(std::isfinite(*rule.eps_in) && *rule.eps_in >= 0 && *rule.eps_in < rule.eps)) {
    throw std::invalid_argument("eps_in must be a finite number of 0 or more, below eps");
  }
}

RecurrenceRule inner_rule(const RecurrenceRule& rule) {
  // At eps 0 nothing is within the inner edge under <, and only distance 0 is under <=.
  return {rule.norm, rule.comparison, rule.eps_in.value_or(0.0), std::nullopt};
}

RecurrenceRule outer_rule(const RecurrenceRule& rule) {
  return {rule.norm, rule.comparison, rule.eps, std::nullopt};
}

double compared_distance(const PhaseSpace& a, std::size_t i, const PhaseSpace& b, std::size_t j,
                         Norm norm) {
  return detail::strided_distance(a.coordinates.data() + i, a.size, b.coordinates.data() + j,
                                  b.size, a.dimension, norm);
}

double compared_threshold(const RecurrenceRule& rule) {
  if (rule.norm != Norm::euclidean) return rule.eps;
  // An eps of 1e-200 squares to 0 in a double. Under <= that still admits distance 0, so only <
  // needs the raised value.
  const double square = rule.eps * rule.eps;
  // A square that underflows to 0 would make d < eps false even at distance 0.
  if (square == 0 && rule.eps > 0 && rule.comparison == Comparison::less) {
    return std::numeric_limits<double>::denorm_min();
  }
  return square;
}

bool is_recurrent(const PhaseSpace& a, std::size_t i, const PhaseSpace& b, std::size_t j,
                  const RecurrenceRule& rule) {
  const double d = compared_distance(a, i, b, j, rule.norm);
  if (is_corridor(rule)) {
    // compared_threshold ignores eps_in and so gives the outer edge. For a Euclidean corridor from
    // 1 to 2 under <, the thresholds are 1 and 4: a squared distance of 1 is recurrent, 4 is not.
    return within_corridor(d, compared_threshold(inner_rule(rule)), compared_threshold(rule),
                           rule.comparison);
  }
  return within(d, compared_threshold(rule), rule.comparison);
}

}  // namespace rpcover
