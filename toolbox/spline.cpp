/*
 * Builds and evaluates natural cubic splines, for functions y(x) and for plane curves.
 * spline_maketable solves a tridiagonal system for the coefficients that spline_inner needs. For
 * curves, spline_maketable2 takes normalised chord length as the common parameter and builds one
 * table per coordinate, so x itself need not increase.
 */
#include "toolbox/toolbox.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

void C::spline_maketable(const Series* x, const Series* y, Series* z) {
  const std::size_t n = std::min(x->size(), y->size());
  z->assign(n, 0.0);
  // With fewer than three points the natural spline is the straight line
  // (or a single point): every second derivative is zero.
  if (n < 3) {
    return;
  }
  const Series& xs = *x;
  const Series& ys = *y;
  Series& zs = *z;
  Series h(n);
  Series d(n);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    h[i] = xs[i + 1] - xs[i];
    d[i + 1] = (ys[i + 1] - ys[i]) / h[i];
  }
  // Forward elimination starts here and turns d from slopes into pivots, so each slope must be
  // used before its slot is overwritten.
  zs[1] = d[2] - d[1] - h[0] * zs[0];
  d[1] = 2 * (xs[2] - xs[0]);
  for (std::size_t i = 1; i + 3 <= n; ++i) {
    const double t = h[i] / d[i];
    zs[i + 1] = (d[i + 2] - d[i + 1]) - zs[i] * t;
    d[i + 1] = 2 * (xs[i + 2] - xs[i]) - h[i] * t;
  }
  zs[n - 2] -= h[n - 2] * zs[n - 1];
  // Back substitution stops at 1, which leaves zs[0] at zero and keeps the unsigned index from
  // wrapping.
  for (std::size_t i = n - 2; i >= 1; --i) {
    zs[i] = (zs[i] - h[i] * zs[i + 1]) / d[i];
  }
}

double C::spline_inner(double t, const Series* x, const Series* y, const Series* z) {
  const std::size_t n = std::min({x->size(), y->size(), z->size()});
  if (n == 0) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (n == 1) {
    return (*y)[0];
  }
  std::size_t lo = 0;
  std::size_t hi = n - 1;
  // Finds the first knot not below t, or the last knot if there is none. For knots 0, 1, 2 and t =
  // 1.5, lo ends at 2 and piece 1 is used.
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (t > (*x)[mid]) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  const std::size_t i = lo > 0 ? lo - 1 : 0;
  const double yi = (*y)[i];
  const double zi = (*z)[i];
  const double zn = (*z)[i + 1];
  const double h = (*x)[i + 1] - (*x)[i];
  const double d = t - (*x)[i];
  // At d = 0 this is yi; at d = h the z terms cancel and leave the next knot's y, so the pieces
  // join.
  return yi + (((*y)[i + 1] - yi) / h - (2 * zi + zn) * h + (3 * zi + (zn - zi) * d / h) * d) * d;
}

void C::spline_maketable2(Series* p, const Series* x, const Series* y, Series* zx, Series* zy) {
  const std::size_t n = std::min(x->size(), y->size());
  p->assign(n, 0.0);
  Series& ps = *p;
  for (std::size_t i = 1; i < n; ++i) {
    const double dx = (*x)[i] - (*x)[i - 1];
    const double dy = (*y)[i] - (*y)[i - 1];
    ps[i] = ps[i - 1] + std::sqrt(dy * dy + dx * dx);
  }
  for (std::size_t i = 1; i < n; ++i) {
    // The total length sits in the last entry, which is divided last so that the earlier steps
    // still see it whole.
    ps[i] = ps[i] / ps[n - 1];
  }
  spline_maketable(p, x, zx);
  spline_maketable(p, y, zy);
}

Series C::spline_inner2(double t, const Series* p, const Series* x, const Series* y,
                        const Series* zx, const Series* zy) {
  return {spline_inner(t, p, x, zx), spline_inner(t, p, y, zy)};
}

std::vector<Series> C::spline(const Series* x, const Series* y, unsigned int steps) {
  Series p;
  Series zx;
  Series zy;
  spline_maketable2(&p, x, y, &zx, &zy);
  std::vector<Series> points;
  const double delta = 1.0 / steps;
  // A 64-bit counter, so that steps = UINT_MAX still ends.
  for (std::uint64_t i = 0; i <= steps; ++i) {
    points.push_back(spline_inner2(static_cast<double>(i) * delta, &p, x, y, &zx, &zy));
  }
  return points;
}
