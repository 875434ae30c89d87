/*
 * Fits a polynomial by least squares: the samples are folded into an augmented matrix of power
 * sums, whose rows are ordered, reduced to a unit upper triangle and solved from the last unknown
 * upwards. One matrix is changed in place through these steps, and each relies on the shape the
 * step before it left, so their order is fixed.
 */
#include "statistics/statistics.hpp"
#include "toolbox/warn_and_exit.hpp"

#include <cmath>
#include <cstddef>
#include <utility>

namespace {

using Augmented = std::vector<Series>;

// The normal equations of the degree m - 1 fit, as m rows of m + 1 entries.
Augmented normal_equations(const Series& x, const Series& y, std::size_t m) {
  Augmented a(m, Series(m + 1));
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < m; ++j) {
      for (double xk : x) {
        // For x = {0, 1, 2} and m = 2 the rows begin 3 3 and 3 5; pow(0, 0) is 1, so a sample at 0
        // still counts in entry (0, 0).
        a[i][j] += std::pow(xk, static_cast<double>(i + j));
      }
    }
    for (std::size_t k = 0; k < x.size(); ++k) {
      a[i][m] += y[k] * std::pow(x[k], static_cast<double>(i));
    }
  }
  return a;
}

// Puts, column by column, the row of largest magnitude at or below the
// diagonal onto it; the pivots are chosen once, before any elimination.
void order_rows(Augmented& a) {
  const std::size_t m = a.size();
  for (std::size_t i = 0; i < m; ++i) {
    // Starting from 0 with a strict comparison leaves row i in place when the column holds only
    // zeros or NaN.
    double best = 0.0;
    std::size_t row = i;
    for (std::size_t r = i; r < m; ++r) {
      if (std::abs(a[r][i]) > best) {
        best = std::abs(a[r][i]);
        row = r;
      }
    }
    if (row != i) {
      std::swap(a[i], a[row]);
    }
  }
}

void eliminate(Augmented& a) {
  const std::size_t m = a.size();
  for (std::size_t i = 0; i < m; ++i) {
    // Saved first, because the diagonal cell is overwritten before the rest of the row is divided
    // by it.
    const double pivot = a[i][i];
    a[i][i] = 1.0;
    for (std::size_t c = i + 1; c <= m; ++c) {
      a[i][c] /= pivot;
    }
    for (std::size_t r = i + 1; r < m; ++r) {
      const double f = a[r][i];
      for (std::size_t c = i + 1; c <= m; ++c) {
        a[r][c] -= a[i][c] * f;
      }
      a[r][i] = 0.0;
    }
  }
}

Series back_substitute(const Augmented& a) {
  const std::size_t m = a.size();
  Series c(m);
  // The test runs before the decrement, so the unsigned index visits m - 1 down to 0 and stops
  // without wrapping. No division is needed, as elimination left 1 on the diagonal.
  for (std::size_t k = m; k-- > 0;) {
    c[k] = a[k][m];
    for (std::size_t j = m - 1; j > k; --j) {
      c[k] -= a[k][j] * c[j];
    }
  }
  return c;
}

}  // namespace

Series Statistics::lsq(const Series* x, const Series* y, int degree) {
  if (x->size() != y->size()) {
    rpcover::detail::warn_and_exit("Error at lsq");
  }
  if (degree < 0) {
    return {};
  }
  Augmented a = normal_equations(*x, *y, static_cast<std::size_t>(degree) + 1);
  order_rows(a);
  eliminate(a);
  return back_substitute(a);
}
