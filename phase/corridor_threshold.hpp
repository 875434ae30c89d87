#pragma once

// The corridor threshold as a front end's user writes it: "A:B", recurrent when A <= d < B
// (see RecurrenceRule for the comparison at either edge).

#include <string>
#include <string_view>

#include "phase/threshold.hpp"

namespace rpcover {

// Returns "" when inner and outer make a corridor (both finite, 0 <= inner < outer), else why
// not, as "<inner>:<outer> is not a corridor A:B with 0 <= A < B" (the values in their
// shortest form).
std::string corridor_problem(double inner, double outer);

// Returns the corridor threshold {ThresholdMode::corridor, B, A} of "A:B", A and B numbers in
// the C locale's form (as "0.1", "1e-3"). Throws std::invalid_argument "<written> is not a
// corridor A:B with 0 <= A < B" for text of another form and for bounds corridor_problem
// rejects.
Threshold parse_corridor(std::string_view written);

}  // namespace rpcover
