/*
 * Turns --missing exclude into a plot whose vectors that read a NaN are left out, and carries that
 * choice on into the results. The option's handler sets one flag in the input settings; a command
 * that cannot leave vectors out passes it to refuse_missing, and gapped_plot_of does the embedding
 * and the threshold for the others. The two record functions test the mark it leaves in the
 * prepared plot, so the rows and parameters of an ordinary plot pass through them untouched.
 */
#include "cli/missing_values.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "cli/distributed/agreement.hpp"
#include "cli/distributed/exchange.hpp"
#include "cli/distributed/mpi_context.hpp"
#include "cli/errors.hpp"
#include "phase/gapped_request.hpp"

namespace rpcover::cli {

void add_missing_option(CLI::App& app, InputSettings& settings, bool available) {
  // The handler holds a reference to `settings`, which must therefore outlive the parsing.
  // `available` changes the help text alone: "exclude" still passes the check below, so a command
  // that gives false has to call refuse_missing too.
  app.add_option_function<std::string>(
         "--missing",
         [&settings](const std::string& mode) { settings.exclude_missing = mode == "exclude"; },
         available ? "missing samples (an empty field, NA, NaN, a blank line between rows): "
                     "reject (the default: an error) or exclude (every vector that reads one is "
                     "left out of every cell and every denominator; rqa rows report "
                     "excluded_vectors, plot draws those cells light grey)"
                   : "missing samples: only reject (the default: an error); exclude is not "
                     "available here")
      ->type_name("MODE")
      ->check(CLI::IsMember({"reject", "exclude"}));
}

void refuse_missing(const InputSettings& input, std::string_view where, std::string_view why) {
  if (!input.exclude_missing) return;
  throw UsageError(fmt::format("--missing exclude is not available {}: {}", where, why));
}

PreparedPlot gapped_plot_of(const MpiContext& job, InputColumns input, const PlotRequest& request,
                            int threads, const ProgressCallback& progress) {
  PreparedPlot prepared;
  prepared.input = std::move(input);
  prepared.request = request;
  // The spans view the columns' storage, so the input is moved to its final place first and must
  // not be touched while they are in use.
  const std::vector<std::span<const double>> spans = column_spans(prepared.input);
  GappedSpace gapped = agreed(job, [&] {
    GappedSpace g =
        library_call(prepared.input, [&] { return embed_gapped_request(spans, request); });
    // Stops before the threshold is resolved, which would otherwise have no kept cell to work on.
    if (g.excluded_vectors == g.space.size) {
      throw DataError(fmt::format(
          "{}: every one of the {} vectors reads a missing sample ({} of the samples are "
          "missing): nothing is left to quantify",
          prepared.input.source, g.space.size, g.missing_samples));
    }
    return g;
  });
  prepared.resolved = computed_on_root(job, [&] {
    return library_call(prepared.input, [&] {
      return resolve_gapped_request(spans, gapped, request, threads, progress);
    });
  });
  prepared.rule = rule_of(request, prepared.resolved.eps);
  // Moved only here, because resolve_gapped_request above still reads the whole of `gapped`.
  prepared.space = std::move(gapped.space);
  prepared.missing = {true, gapped.missing_samples, std::move(gapped.excluded)};
  return prepared;
}

Record with_excluded_vectors(const PreparedPlot& plot, const RqaMeasures& measures, Record row) {
  if (!plot.missing.excluding) return row;
  const auto first =
      std::find_if(row.begin(), row.end(), [](const Field& field) { return field.name == "RR"; });
  // In a row without "RR" find_if gives the end, so the field is then appended last.
  row.insert(first, {"excluded_vectors", std::uint64_t{measures.excluded}});
  return row;
}

void add_missing_parameters(const PreparedPlot& plot, Record& parameters) {
  if (!plot.missing.excluding) return;
  parameters.push_back({"missing", std::string("exclude")});
  parameters.push_back({"missing_samples", std::uint64_t{plot.missing.samples}});
}

}  // namespace rpcover::cli
