#pragma once

// The column kernels behind the thresholded embedding. Each writes
// column[i] = (threshold > |x[i] - xj|) for i in [0, n), false for NaN; the
// wider ones are only faster. Exposed so that every kernel the machine can run
// is tested against the plain one.

#include <Eigen/Core>

namespace rpcover::detail {

using ColumnKernel = void (*)(const double* x, Eigen::Index n, double xj, double threshold,
                              bool* column);

// One cell at a time; runs everywhere.
void fill_column_plain(const double* x, Eigen::Index n, double xj, double threshold, bool* column);

// Sixteen cells per step with SSE2 (every x86-64 processor); the plain kernel
// where SSE2 is not available.
void fill_column_sse2(const double* x, Eigen::Index n, double xj, double threshold, bool* column);

// Thirty-two cells per step with AVX2; only valid where avx2_available().
void fill_column_avx2(const double* x, Eigen::Index n, double xj, double threshold, bool* column);

// True when this processor runs fill_column_avx2.
bool avx2_available();

// The fastest kernel this processor runs, chosen once.
ColumnKernel best_column_kernel();

}  // namespace rpcover::detail
