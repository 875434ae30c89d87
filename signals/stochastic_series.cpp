/*
 * Fills series from random draws or from a linear recurrence on past values. The draws advance
 * shared generator state, so their order fixes the result for a given seed.
 */
#include "signals/stochastic_series.hpp"

#include "signals/random_source.hpp"
#include "statistics/statistics.hpp"

#include <cstddef>

Series setrandom(int n) {
  Series s = rpcover::detail::zeroed_series(n);
  for (double& v : s) {
    v = randuniform(1.0);
  }
  return s;
}

Series setlinear_ar_simple(int n, double a, double sigma, double x0) {
  Series s = rpcover::detail::zeroed_series(n);
  if (s.empty()) {
    return s;
  }
  Statistics statistics;
  s[0] = x0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    s[i] = a * s[i - 1] + statistics.randnormal(sigma);
  }
  return s;
}

Series setlinear_ar2(int n, std::vector<double>& coefficients, std::vector<double>& history) {
  Series s = rpcover::detail::zeroed_series(n);
  std::vector<double> buffer = history;
  const std::size_t p = coefficients.size();
  for (double& out : s) {
    double v = 0.0;
    for (std::size_t j = 0; j < p; ++j) {
      v += coefficients[j] * buffer[j];
    }
    // Shifting from the back moves each value before it is overwritten. Coefficients {0.5, 0.25}
    // with history {1, 2} give v = 1 and leave the buffer at {1, 1}, so the next v is 0.75.
    for (std::size_t j = p; j-- > 1;) {
      buffer[j] = buffer[j - 1];
    }
    buffer[0] = v;
    out = v;
  }
  return s;
}
