#pragma once

// The class Statistics: descriptive statistics, random variates, regression,
// distances, densities and fitting. It holds no data; every method reads only
// its arguments and, for random variates, the process engine mt. This header
// declares every method; the definitions live in one source file per family.

#include "signals/series.hpp"

#include <string>
#include <vector>

class Statistics {
 public:
  // ---- Descriptive statistics ---------------------------------------------

  // ---- Random variates ----------------------------------------------------

  // Returns a normal draw with mean 0 and standard deviation sigma from mt,
  // through a distribution object built for this one draw (no spare variate
  // is kept). sigma must be > 0.
  double randnormal(double sigma);

  // ---- Regression, distances, densities and fitting -----------------------
};
