#pragma once

// The measure functions of a recurrence plot request, for tests of significance: the RQA
// measures and the logic-cover error of one series, its threshold resolved on each series as
// the request's mode says (see threshold_policy).

#include <cstddef>

#include "cover/cover_estimate.hpp"
#include "phase/plot_request.hpp"
#include "surrogates/significance.hpp"

namespace rpcover {

// Returns the embedded space and rule of `request` on one series (normalized first when the
// request says so): prepare_request on this series alone, on one thread, so a fixed eps is
// kept and every other mode is resolved on this series. Throws as prepare_request.
RequestedPlot plot_on_series(const PlotRequest& request, std::span<const double> series);

// Returns the twin plot of the request: its embedding, threshold, norm, comparison and Theiler
// window.
TwinOptions twin_options_of(const PlotRequest& request);

// Returns the measure function of the 13 RQA measures (measure_fields order and names) of the
// request's plot of a series, lines >= lmin and >= vmin, on one thread (a plot of fixed
// neighbours when the request asks for one, its K searched on each series). `progress` is the
// measures' own on each series (so a cancel stops one in flight); test_significance calls the
// function from several workers at once, so give a serialised one.
MeasureFunction rqa_measure_function(const PlotRequest& request, std::size_t lmin, std::size_t vmin,
                                     const ProgressCallback& progress = {});

// Returns the measure function "mean_error_over_n": the cover error of the request's plot of a
// series over `options`' trials (the same draws for every series, from options.seed), on one
// thread; options.details is not used, options.progress is as `progress` above.
MeasureFunction cover_measure_function(const PlotRequest& request, CoverOptions options);

}  // namespace rpcover
