#include "phase/recurrence_rule.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "phase/detail/strided_distance.hpp"

namespace rpcover {

double detail::strided_distance(const double* a, std::size_t a_stride, const double* b,
                                std::size_t b_stride, std::size_t dim, Norm norm) {
  double d = 0;
  for (std::size_t c = 0; c < dim; ++c) {
    const double diff = a[c * a_stride] - b[c * b_stride];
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
  if (name == "euclidean") return Norm::euclidean;
  if (name == "maximum") return Norm::maximum;
  if (name == "manhattan") return Norm::manhattan;
  throw std::invalid_argument("norm must be euclidean, maximum or manhattan, not \"" +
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
}

double compared_distance(const PhaseSpace& a, std::size_t i, const PhaseSpace& b, std::size_t j,
                         Norm norm) {
  return detail::strided_distance(a.coordinates.data() + i, a.size, b.coordinates.data() + j,
                                  b.size, a.dimension, norm);
}

double compared_threshold(const RecurrenceRule& rule) {
  if (rule.norm != Norm::euclidean) return rule.eps;
  const double square = rule.eps * rule.eps;
  // A square that underflows to 0 would make d < eps false even at distance 0.
  if (square == 0 && rule.eps > 0 && rule.comparison == Comparison::less) {
    return std::numeric_limits<double>::denorm_min();
  }
  return square;
}

bool is_recurrent(const PhaseSpace& a, std::size_t i, const PhaseSpace& b, std::size_t j,
                  const RecurrenceRule& rule) {
  return within(compared_distance(a, i, b, j, rule.norm), compared_threshold(rule),
                rule.comparison);
}

}  // namespace rpcover
