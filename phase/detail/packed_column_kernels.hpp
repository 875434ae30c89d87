#pragma once

// The packed column kernels behind recurrence_column (phase/column_kernel.hpp), exposed so that
// every kernel this processor can run is tested against the plain one.

#include <cstddef>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"

namespace rpcover::detail {

// Each kernel writes the packed column as recurrence_column does.
using PackedColumnKernel = void (*)(const PhaseSpace& space, std::size_t j,
                                    const RecurrenceRule& rule, unsigned char* packed);

// One cell at a time through is_recurrent's arithmetic; runs everywhere.
void packed_column_plain(const PhaseSpace& space, std::size_t j, const RecurrenceRule& rule,
                         unsigned char* packed);

// Eight rows per step with AVX2; only valid where column_avx2_available().
void packed_column_avx2(const PhaseSpace& space, std::size_t j, const RecurrenceRule& rule,
                        unsigned char* packed);

// True when this processor runs packed_column_avx2.
bool column_avx2_available();

// The fastest kernel this processor runs, chosen once.
PackedColumnKernel best_packed_column_kernel();

}  // namespace rpcover::detail
