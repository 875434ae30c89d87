#pragma once

// Surrogate series and tests of significance for the module rpcover._core.

#include <pybind11/pybind11.h>

namespace rpcover::python {

// Adds surrogate(x, method, ...) and significance(x, settings, ...) to the module.
void add_surrogate_functions(pybind11::module_& m);

}  // namespace rpcover::python
