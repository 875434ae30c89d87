#pragma once

#include "toolbox/series.hpp"

// Deterministic generators: each returns a Series of exactly n samples built
// by a fixed rule, draws no random numbers and keeps no state between calls.
// n = 0 gives an empty Series (no start value is stored); a negative n throws
// std::length_error. No argument is checked: values a rule cannot handle turn
// into infinities or NaN and propagate through the rest of the Series.

// Returns the logistic map from x0: x' = (x * r) * (1 - x).
Series setchaos_logistic(int n, double r, double x0);

// Returns the x sequence of the Henon-form map from (x0, y0):
// x' = (1 - (x * a) * x) + b * y, after which y takes the new x'.
Series setchaos_henon(int n, double a, double b, double x0, double y0);

// Returns the x sequence of the Tinkerbell-form map from (x0, y0):
// x' = ((x * x - y * y) + x * a) + b * y from the old x and y, then
// y' = d * y + ((2 * x') * y + x' * c) from the new x' and the old y.
Series setchaos_tbmap(int n, double a, double b, double c, double d, double x0, double y0);

// Returns the tent map of slope 1.999999999 from x0: x' = s * x for x < 0.5,
// otherwise (0.5 and above, or NaN) x' = s * (1 - x).
Series setchaos_tentmap(int n, double x0);

// Returns the x coordinate of forward-Euler steps of length dt of the Lorenz
// system from (x0, y0, z0), one step per sample after the first.
Series setchaos_lorentz(int n, double sigma, double rho, double beta, double dt, double x0,
                        double y0, double z0);

// Returns the x coordinate of forward-Euler steps of length dt of the Rossler
// system from (x0, y0, z0), one step per sample after the first.
Series setchaos_rossler(int n, double a, double b, double c, double dt, double x0, double y0,
                        double z0);

// Returns the semicircle map f(x) = sqrt(((1 - ((x - 0.5) * (x - 0.5)) / 0.25) * k) * k)
// iterated from x0; the start itself is not stored, sample 0 is f(x0). A
// value outside [0, 1] makes that sample and every later one NaN.
Series setchaos_circle(int n, double k, double x0);

// Returns sin of a phase that starts at 0 and grows by `step` (by repeated
// addition) after each sample; sample 0 is always 0.
Series setlinear_sine(int n, double step);

// Returns one coordinate of a point on a torus of tube radius r around a
// centre circle of radius R, its two angles starting at 0 and growing by
// step1 and step2 per sample: coordinate 0 gives cos t (cos p r + R), 1 gives
// sin t (cos p r + R), 2 gives sin p r; any other coordinate gives n zeros.
Series setlinear_torus(int n, int coordinate, double r, double R, double step1, double step2);
