#pragma once

// Signals and the random source: the process engine mt, uniform draws and the
// generators of stochastic, periodic and chaotic series.

#include "signals/deterministic_series.hpp"  // setchaos_*, setlinear_sine, setlinear_torus
#include "signals/random_source.hpp"         // mt, randuniform
#include "signals/stochastic_series.hpp"     // setrandom, setlinear_ar_simple, setlinear_ar2
#include "toolbox/series.hpp"                // Series
