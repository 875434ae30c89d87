#pragma once

// The utility class C: a data-less toolbox of numerical, text, encoding and
// file helpers. This header declares every method; the definitions live in one
// source file per family.

#include "signals/series.hpp"
#include "toolbox/pi.hpp"

#include <cstdint>
#include <string>
#include <vector>

// Seconds since the epoch, stored by every construction of C.
extern int startingtime;

class C {
 public:
  // Sets standard output to 10 significant digits and stores the current time
  // in startingtime.
  C();

  // ---- Rescaling ----------------------------------------------------------

  // Returns a Series as long as *input whose largest sample maps to `first`
  // and smallest to `second`, linearly in between: (x - min) * scale + second
  // with scale = (first - second) / (max - min). A constant input yields NaN
  // samples (0 * inf); an empty input an empty Series.
  template <class T>
  Series vectornormalize(const std::vector<T>* input, double first, double second);

  // ---- Equation solving and elementary functions --------------------------

  // ---- Interpolation, curves and filters ----------------------------------

  // ---- Combinatorics and number theory ------------------------------------

  // ---- String editing -----------------------------------------------------

  // ---- Delimited text and value conversion --------------------------------

  // ---- Text and binary encodings ------------------------------------------

  // ---- Files and bitmap output --------------------------------------------

  // ---- Audio, MIDI and calendar helpers -----------------------------------

  // ---- Number to text -----------------------------------------------------
};

#include "toolbox/rescaling.hpp"
