#pragma once

// The estimates that choose an embedding, as Python dictionaries keyed by the names of the
// command's JSON (rpcover embed).

#include <pybind11/pybind11.h>

#include <string>

#include "embedding/dimension_estimates.hpp"

namespace rpcover::python {

// Returns "tau", "mutual_information", "autocorrelation" (arrays over tau = 0 ... max_delay)
// and the suggestions "delay_mutual_information", "delay_autocorrelation_zero",
// "delay_autocorrelation_1_e" (None where there is none) of the series x (a 1-D array).
// Throws pybind11::value_error for x of more than one column; the library's
// std::invalid_argument for bad values.
pybind11::dict delay_call(pybind11::handle x, int max_delay, int bins);

// Returns "m", "fnn_distance", "fnn_size", "fnn", "E1", "E2" (arrays over m = 1 ...
// max_dimension), the suggestions "dimension_fnn" and "dimension_cao" (None where there is
// none) and the norms used, "fnn_norm" and "cao_norm". Throws as delay_call.
// `norm` "" leaves each estimate its own norm (Euclidean for FNN, maximum for Cao).
pybind11::dict dimension_call(pybind11::handle x, DimensionOptions options,
                              const std::string& norm);

}  // namespace rpcover::python
