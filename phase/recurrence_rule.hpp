#pragma once

// When two phase-space vectors count as recurrent.

#include <cstddef>
#include <string_view>

#include "phase/phase_space.hpp"

namespace rpcover {

enum class Norm { euclidean, maximum, manhattan };

// Strict d < eps (the default, as everywhere in this library) or d <= eps.
enum class Comparison { less, less_equal };

// The recurrence of vectors i and j: d(i, j) < eps (or <= eps) in the chosen norm. For the
// Euclidean norm the squared distance, summed over the coordinates in order, is compared with
// eps * eps, so that results are reproducible bit for bit.
struct RecurrenceRule {
  Norm norm = Norm::euclidean;
  Comparison comparison = Comparison::less;
  double eps = 0;
};

// Returns the norm called `name` ("euclidean", "maximum", "manhattan"); any other name throws
// std::invalid_argument naming "norm".
Norm parse_norm(std::string_view name);

// Returns the name parse_norm reads.
std::string_view norm_name(Norm norm);

// Returns "<" or "<=".
std::string_view comparison_name(Comparison comparison);

// Throws std::invalid_argument naming "eps" unless eps is finite and > 0.
void check_rule(const RecurrenceRule& rule);

// Returns the distance of vector i of `a` and vector j of `b` in the form the rule compares:
// the squared distance for the Euclidean norm, the distance otherwise. Both spaces must have
// the same dimension; indices are not checked.
double compared_distance(const PhaseSpace& a, std::size_t i, const PhaseSpace& b, std::size_t j,
                         Norm norm);

// Returns the value compared_distance is compared with: eps * eps for the Euclidean norm,
// eps otherwise. For eps > 0 a pair at distance 0 is always recurrent: under the strict
// comparison a square that underflows to 0 is raised to the smallest positive double, so only
// squared distances of 0 pass it.
double compared_threshold(const RecurrenceRule& rule);

// Returns whether a distance in compared form is recurrent under the rule (the threshold in
// compared form is passed in, so a loop computes it once).
inline bool within(double distance, double threshold, Comparison comparison) {
  return comparison == Comparison::less ? distance < threshold : distance <= threshold;
}

// Returns whether vector i of `a` and vector j of `b` are recurrent under the rule.
bool is_recurrent(const PhaseSpace& a, std::size_t i, const PhaseSpace& b, std::size_t j,
                  const RecurrenceRule& rule);

}  // namespace rpcover
