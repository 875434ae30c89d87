/*
 * Holds each column kernel the processor can run to the result of a plain scalar comparison, cell
 * by cell. The series are rich in special values, and the lengths lie on and around multiples of
 * 16, 32 and 64, where a wide loop hands over to its remainder. A last test checks which kernel is
 * picked as the best one.
 */
#include "recurrence/embedding_kernels.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

struct Kernel {
  const char* name;
  rpcover::detail::ColumnKernel fill;
};

// Every kernel that this processor can run.
std::vector<Kernel> runnable_kernels() {
  std::vector<Kernel> kernels{{"plain", rpcover::detail::fill_column_plain},
                              {"sse2", rpcover::detail::fill_column_sse2}};
  // The AVX2 kernel may be called only after this check, since its instructions fault on a
  // processor that lacks them.
  if (rpcover::detail::avx2_available()) {
    kernels.push_back({"avx2", rpcover::detail::fill_column_avx2});
  }
  return kernels;
}

// Samples with the values where a wide compare could part from the scalar one:
// NaN, infinities, signed zeros, exact threshold distances and ties.
std::vector<double> awkward_series(int n, std::mt19937& engine) {
  const double specials[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             0.0,
                             -0.0,
                             0.25,
                             0.5};
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::uniform_int_distribution<int> pick(0, 9);
  std::vector<double> x(static_cast<std::size_t>(n));
  for (double& v : x) {
    // Draws 0 to 6 pick a special value and 7 to 9 a uniform one, so about seven samples in ten
    // are special.
    const int k = pick(engine);
    v = k < 7 ? specials[k] : uniform(engine);
  }
  return x;
}

TEST(EmbeddingKernels, EveryKernelGivesTheScalarCells) {
  std::mt19937 engine(2024);
  for (int n : {0, 1, 7, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 1000}) {
    const std::vector<double> x = awkward_series(n, engine);
    for (double threshold : {0.25, 0.03, 0.0, -1.0, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()}) {
      // Takes at most eight columns per length, to keep long series cheap: n = 100 steps by 13
      // through columns 0, 13, ..., 91, while n = 7 visits each column.
      for (int j = 0; j < n; j += 1 + n / 8) {
        std::vector<unsigned char> expected(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
          // A comparison with NaN is false, so NaN samples give 0, and so does infinity minus
          // infinity, even under an infinite threshold.
          expected[static_cast<std::size_t>(i)] =
              threshold >
              std::fabs(x[static_cast<std::size_t>(i)] - x[static_cast<std::size_t>(j)]);
        }
        for (const Kernel& kernel : runnable_kernels()) {
          // Filled with 2 first, so an unwritten cell cannot pass for 0 or 1.
          std::vector<unsigned char> cells(static_cast<std::size_t>(n), 2);
          // The cells are kept as bytes, so that the 2 can be stored and compared; reading it
          // through a bool would be undefined.
          kernel.fill(x.data(), n, x[static_cast<std::size_t>(j)], threshold,
                      reinterpret_cast<bool*>(cells.data()));
          ASSERT_EQ(cells, expected)
              << kernel.name << " n " << n << " column " << j << " threshold " << threshold;
        }
      }
    }
  }
}

TEST(EmbeddingKernels, BestKernelIsTheWidestAvailable) {
  EXPECT_EQ(rpcover::detail::best_column_kernel(), rpcover::detail::avx2_available()
                                                       ? rpcover::detail::fill_column_avx2
                                                       : rpcover::detail::fill_column_sse2);
}

}  // namespace
