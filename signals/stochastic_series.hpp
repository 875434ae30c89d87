#pragma once

#include "toolbox/series.hpp"

// Returns n samples uniform on [0, 1), drawn in index order from mt. A negative
// n throws std::length_error.
Series setrandom(int n);

// Returns the AR(1) series x_0 = x0, x_i = a * x_{i-1} + N(0, sigma), one
// normal draw per sample after the first. n = 0 gives an empty Series and
// draws nothing; n = 1 gives [x0] and draws nothing. A negative n throws
// std::length_error.
Series setlinear_ar_simple(int n, double a, double sigma, double x0);

// Returns n values of the noise-free recurrence v = sum_j coefficients[j] *
// buffer[j], where the buffer starts as a copy of history (entry 0 the most
// recent value) and every new value is pushed in front of it. The history is
// not part of the result. Needs at least one coefficient and at least as many
// history values as coefficients; a negative n throws std::length_error.
Series setlinear_ar2(int n, std::vector<double>& coefficients, std::vector<double>& history);
