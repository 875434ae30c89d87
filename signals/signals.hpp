#pragma once

// Signals and the random source: the process engine mt, uniform draws, the
// generators of stochastic, periodic and chaotic series and their table by name.

#include "signals/deterministic_series.hpp"  // setchaos_*, setlinear_sine, setlinear_torus
#include "signals/named_generators.hpp"      // named_generators, generate_named_series
#include "signals/random_source.hpp"         // mt, randuniform
#include "signals/stochastic_series.hpp"     // setrandom, setlinear_ar_simple, setlinear_ar2
#include "toolbox/series.hpp"                // Series
