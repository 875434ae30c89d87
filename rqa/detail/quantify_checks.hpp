#pragma once

// Argument checks shared by the quantification entry points.

#include "phase/phase_space.hpp"
#include "rqa/rqa_options.hpp"

namespace rpcover::detail {

// Throws std::invalid_argument naming "lmin", "vmin" or "threads" when out of range.
void check_options(const RqaOptions& options);

// Throws std::invalid_argument naming `name` for a space without vectors.
void check_space(const PhaseSpace& space, const char* name);

}  // namespace rpcover::detail
