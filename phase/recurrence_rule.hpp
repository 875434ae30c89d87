#pragma once

// When two phase-space vectors count as recurrent.

#include <cstddef>
#include <optional>
#include <string_view>

#include "phase/phase_space.hpp"

namespace rpcover {

enum class Norm { euclidean, maximum, manhattan };

// Strict d < eps (the default, as everywhere in this library) or d <= eps.
enum class Comparison { less, less_equal };

// The recurrence of vectors i and j: d(i, j) < eps (or <= eps) in the chosen norm. For the
// Euclidean norm the squared distance, summed over the coordinates in order, is compared with
// eps * eps, so that results are reproducible bit for bit.
//
// A corridor (eps_in set): the cell is recurrent when it is recurrent at eps and not recurrent
// at eps_in, both under the rule's comparison, each edge in its own compared form: under <,
// eps_in <= d < eps; under <=, eps_in < d <= eps. Distance 0 lies below every eps_in > 0, so in
// such a corridor the main diagonal (and every pair of equal vectors) is not recurrent (the
// Theiler window is left out of the measures as always; at w = 0 the main diagonal's cells are
// counted, not recurrent); a corridor 0:eps equals the plain eps under < and leaves out
// distance 0 under <=.
struct RecurrenceRule {
  Norm norm = Norm::euclidean;
  Comparison comparison = Comparison::less;
  double eps = 0;
  std::optional<double> eps_in = std::nullopt;  // the corridor's inner edge, 0 <= eps_in < eps
};

// Returns the norm called `name`: "euclidean" or "l2"; "maximum", "chebyshev", "supremum" or
// "max"; "manhattan", "taxicab", "cityblock" or "l1" (lower case, as written here). Any other
// name throws std::invalid_argument naming "norm".
Norm parse_norm(std::string_view name);

// Returns the canonical name of the norm (euclidean, maximum, manhattan), which parse_norm reads.
std::string_view norm_name(Norm norm);

// Returns "<" or "<=".
std::string_view comparison_name(Comparison comparison);

// Throws std::invalid_argument naming "eps" unless eps is finite and > 0, and for a corridor
// whose eps_in is not a finite number in [0, eps) ("eps_in").
void check_rule(const RecurrenceRule& rule);

// Returns whether the rule is a corridor (its eps_in is set).
inline bool is_corridor(const RecurrenceRule& rule) { return rule.eps_in.has_value(); }

// Returns the rule of the corridor's inner edge: the same norm and comparison, eps = eps_in (0
// for a rule that is no corridor), no inner edge.
RecurrenceRule inner_rule(const RecurrenceRule& rule);

// Returns the rule of the outer edge: the rule without its inner edge.
RecurrenceRule outer_rule(const RecurrenceRule& rule);

// Returns the distance of vector i of `a` and vector j of `b` in the form the rule compares:
// the squared distance for the Euclidean norm, the distance otherwise. Both spaces must have
// the same dimension; indices are not checked.
double compared_distance(const PhaseSpace& a, std::size_t i, const PhaseSpace& b, std::size_t j,
                         Norm norm);

// Returns the value compared_distance is compared with: eps * eps for the Euclidean norm,
// eps otherwise (the outer edge of a corridor). For eps > 0 a pair at distance 0 is always
// recurrent: under the strict comparison a square that underflows to 0 is raised to the smallest
// positive double, so only squared distances of 0 pass it.
double compared_threshold(const RecurrenceRule& rule);

// Returns whether a distance in compared form is recurrent under the rule (the threshold in
// compared form is passed in, so a loop computes it once).
inline bool within(double distance, double threshold, Comparison comparison) {
  return comparison == Comparison::less ? distance < threshold : distance <= threshold;
}

// Returns whether a distance in compared form lies in the corridor of the compared thresholds
// `inner` and `outer`: within `outer` and not within `inner`.
inline bool within_corridor(double distance, double inner, double outer, Comparison comparison) {
  return within(distance, outer, comparison) && !within(distance, inner, comparison);
}

// Returns whether vector i of `a` and vector j of `b` are recurrent under the rule (its
// corridor, if any, honoured).
bool is_recurrent(const PhaseSpace& a, std::size_t i, const PhaseSpace& b, std::size_t j,
                  const RecurrenceRule& rule);

}  // namespace rpcover
