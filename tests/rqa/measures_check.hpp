#pragma once

// Comparison of two quantification results, and the seeded random cases the tests share.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "rqa/rqa_measures.hpp"

namespace check {

// Expects the same counts, histograms and measures; the floating measures within a relative
// 1e-12 (exact with `exact`), NaN matching NaN.
inline void same(const rpcover::RqaMeasures& got, const rpcover::RqaMeasures& want,
                 const std::string& context, bool exact = false) {
  SCOPED_TRACE(context);
  EXPECT_EQ(got.n, want.n);
  EXPECT_EQ(got.recurrent, want.recurrent);
  EXPECT_EQ(got.cells, want.cells);
  EXPECT_EQ(got.histograms.diagonal, want.histograms.diagonal);
  EXPECT_EQ(got.histograms.vertical, want.histograms.vertical);
  EXPECT_EQ(got.histograms.white, want.histograms.white);
  EXPECT_EQ(got.diagonals.recurrent, want.diagonals.recurrent);
  EXPECT_EQ(got.diagonals.cells, want.diagonals.cells);
  const auto g = rpcover::measure_fields(got);
  const auto w = rpcover::measure_fields(want);
  for (std::size_t k = 0; k < g.size(); ++k) {
    SCOPED_TRACE(std::string(g[k].first));
    if (std::isnan(w[k].second)) {
      EXPECT_TRUE(std::isnan(g[k].second)) << g[k].second;
    } else if (exact) {
      EXPECT_EQ(g[k].second, w[k].second);
    } else {
      EXPECT_NEAR(g[k].second, w[k].second, 1e-12 * std::max(1.0, std::abs(w[k].second)));
    }
  }
}

// A seeded random series: real noise, small integers (distances tie with integer eps) or a
// constant.
inline std::vector<double> series(std::size_t n, int kind, std::mt19937& engine) {
  std::vector<double> x(n);
  std::uniform_real_distribution<double> real(0.0, 1.0);
  std::uniform_int_distribution<int> small(0, 3);
  for (double& v : x) {
    v = kind == 0 ? real(engine) : kind == 1 ? small(engine) : 0.5;
  }
  return x;
}

// A random rule for a series of `kind`: integer eps for integer data (ties exactly at eps).
inline rpcover::RecurrenceRule rule(int kind, std::mt19937& engine) {
  rpcover::RecurrenceRule r;
  r.norm = static_cast<rpcover::Norm>(std::uniform_int_distribution<int>(0, 2)(engine));
  r.comparison = static_cast<rpcover::Comparison>(std::uniform_int_distribution<int>(0, 1)(engine));
  if (kind == 1) {
    r.eps = std::uniform_int_distribution<int>(1, 3)(engine);
  } else {
    const double choices[] = {1e-9, 0.05, 0.15, 0.3, 0.6, 10.0};
    r.eps = choices[std::uniform_int_distribution<int>(0, 5)(engine)];
  }
  return r;
}

inline std::string describe(std::size_t n, const rpcover::EmbeddingOptions& e,
                            const rpcover::RecurrenceRule& r, std::size_t w, std::size_t lmin,
                            std::size_t vmin, int kind) {
  return "n=" + std::to_string(n) + " m=" + std::to_string(e.dimension) +
         " tau=" + std::to_string(e.delay) + " norm=" + std::string(rpcover::norm_name(r.norm)) +
         " cmp=" + std::string(rpcover::comparison_name(r.comparison)) +
         " eps=" + std::to_string(r.eps) + " w=" + std::to_string(w) +
         " lmin=" + std::to_string(lmin) + " vmin=" + std::to_string(vmin) +
         " kind=" + std::to_string(kind);
}

}  // namespace check
