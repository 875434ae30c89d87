#pragma once

// Library results as Python dictionaries of numbers and numpy arrays, keyed by the names of
// the command's JSON; the Python layer wraps them in result objects.

#include <pybind11/pybind11.h>

#include <span>

#include "cover/cover_estimate.hpp"
#include "network/network_measures.hpp"
#include "phase/threshold.hpp"
#include "rqa/rqa_measures.hpp"
#include "rqa/windowed.hpp"

namespace rpcover::python {

// Returns n, recurrent, cells, the thirteen measures and "histograms" (diagonal, vertical and
// white as int64 arrays indexed by length).
pybind11::dict measures_dict(const RqaMeasures& measures);

// Returns "start" and every field of measures_dict but the histograms, each as an array with
// one entry per window (int64 for the counts, float64 for the measures).
pybind11::dict windowed_dict(std::span<const WindowMeasures> windows);

// Returns windowed_dict with each window's own threshold: "eps" and "rate" arrays, one entry a
// window (see windowed_rate_rqa).
pybind11::dict windowed_rate_dict(std::span<const WindowMeasures> windows);

// Returns the summary of an estimate and, when it has them, "details": "inputs" (a trials x k
// int64 array), "target" and "error_count" (int64 arrays of one entry per trial).
pybind11::dict cover_dict(const CoverResult& result);

// Returns n, the global measures of the network under their NetworkGlobal names (but "nodes",
// which is n) and "nodes": degree (int64), local_rate, clustering, closeness and, when
// computed, betweenness (float64), one entry per node.
pybind11::dict network_dict(const NetworkMeasures& measures);

// Adds "eps" and "rate" (NaN where no rate was asked) to `result`.
void add_threshold(pybind11::dict& result, const ResolvedThreshold& resolved);

}  // namespace rpcover::python
