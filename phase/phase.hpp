#pragma once

// Phase spaces and when their vectors recur: delay embedding, norms and comparisons, the
// threshold modes.

#include "phase/phase_space.hpp"      // PhaseSpace, EmbeddingOptions, embed
#include "phase/recurrence_rule.hpp"  // Norm, Comparison, RecurrenceRule, is_recurrent
#include "phase/threshold.hpp"        // Threshold, ThresholdMode, resolve_threshold
