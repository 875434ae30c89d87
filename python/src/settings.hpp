#pragma once

// The phase-space and threshold settings every call shares, and the phase spaces they give.

#include <cstddef>
#include <span>
#include <string>

#include "arrays.hpp"
#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "phase/threshold.hpp"
#include "toolbox/progress.hpp"

namespace rpcover::python {

// The settings as the Python layer passes them (already type-checked there).
struct PhaseSettings {
  int dimension = 1;
  int delay = 1;
  std::string norm = "euclidean";
  std::string threshold_mode = "eps";  // "eps", "eps_std" or "rate"
  double threshold_value = 0;
  bool le = false;
  std::size_t theiler = 1;  // cells left out of the rate of the "rate" mode
  int threads = 0;
};

// A phase space with its rule, the eps resolved from the threshold.
struct PreparedSpace {
  PhaseSpace space;
  RecurrenceRule rule;
  ResolvedThreshold resolved;
};

// Returns the delay embedding of `columns` and the rule of `settings` on it. `std_input` holds
// the columns the standard-deviation mode reads (the columns themselves, or those of both
// series of a cross plot). Throws std::invalid_argument (from the library) naming the bad
// parameter. Needs no GIL.
PreparedSpace prepare_space(const Columns& columns, const PhaseSettings& settings,
                            std::span<const std::span<const double>> std_input,
                            const ProgressCallback& progress);

// Returns the embedding settings of `settings`.
EmbeddingOptions embedding_of(const PhaseSettings& settings);

// Returns the threshold of `settings`; an unknown mode throws std::invalid_argument.
Threshold threshold_of(const PhaseSettings& settings);

}  // namespace rpcover::python
