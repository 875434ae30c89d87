#pragma once

// --missing: how the command takes samples a recording lacks (an empty field, NA, NaN, a blank
// line between rows): refused (the default) or read and their vectors left out of the plot.

#include <cstddef>
#include <string_view>

#include "cli/input_reader.hpp"
#include "cli/plot_pipeline.hpp"
#include "cli/record.hpp"
#include "cli/run_settings.hpp"
#include "phase/plot_request.hpp"
#include "rqa/rqa_measures.hpp"
#include "toolbox/progress.hpp"

namespace CLI {
class App;
}  // namespace CLI

namespace rpcover::cli {

class MpiContext;

// Adds --missing MODE: "reject" (the default: a missing sample is an error) or "exclude". A
// subcommand that refuses "exclude" (see refuse_missing) says so in its help (`available`
// false).
void add_missing_option(CLI::App& app, InputSettings& settings, bool available = true);

// Throws UsageError "--missing exclude is not available <where>: <why>" when it was given.
void refuse_missing(const InputSettings& input, std::string_view where, std::string_view why);

// Returns the plot of `request` on an input whose missing samples are NaN: every rank embeds
// (the vectors that read a missing sample are flagged, see embed_gapped_request), rank 0
// resolves the threshold over the kept cells and the present samples. Collective. Throws
// DataError naming the input as plot_of does, and when every vector reads a missing sample.
PreparedPlot gapped_plot_of(const MpiContext& job, InputColumns input, const PlotRequest& request,
                            int threads, const ProgressCallback& progress);

// Returns `row` with "excluded_vectors" (the vectors of `measures` left out) before its first
// measure "RR", when the plot excludes missing samples; `row` unchanged otherwise.
Record with_excluded_vectors(const PreparedPlot& plot, const RqaMeasures& measures, Record row);

// Appends "missing" ("exclude") and "missing_samples" (the count over the columns read) to
// a plot's parameters when it excludes missing samples; nothing otherwise.
void add_missing_parameters(const PreparedPlot& plot, Record& parameters);

}  // namespace rpcover::cli
