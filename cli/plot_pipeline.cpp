/*
 * Turns a command's settings and input files into a PreparedPlot held on every rank, and turns
 * that plot back into the fields of result files. Building one goes from request to columns, then
 * to embedded vectors, then to a resolved threshold. Embedding runs on every rank but the
 * threshold is worked out on rank 0 and sent out, so all ranks must reach these collective steps
 * in the same order. The eps found lands in both the rule, for the computation, and the resolved
 * threshold, from which the result rows take their eps and rate.
 */
#include "cli/plot_pipeline.hpp"

#include <utility>

#include <fmt/format.h>

#include <string>

#include "cli/distributed/agreement.hpp"
#include "cli/distributed/exchange.hpp"
#include "cli/distributed/mpi_context.hpp"
#include "cli/missing_values.hpp"
#include "cli/plot_options.hpp"
#include "cli/shared_input.hpp"
#include "phase/neighbour_request.hpp"

namespace rpcover::cli {

PlotRequest request_of(const PlotSettings& settings) {
  PlotRequest request;
  try {
    // The presence flags and the option names in the message list the options in the same order; a
    // new threshold option has to be added to both.
    request.threshold.mode = only_threshold(
        {settings.eps.has_value(), settings.eps_std.has_value(), settings.rate.has_value(),
         settings.eps_max.has_value(), settings.eps_mean.has_value(),
         settings.neighbours.has_value(), settings.local_rate.has_value(),
         settings.corridor.has_value()},
        "-e/--eps, --eps-std, --rate, --eps-max, --eps-mean, --neighbours, --local-rate, "
        "--corridor");
  } catch (const std::invalid_argument& e) {
    throw UsageError(e.what());
  }
  // At most one of these is set once only_threshold has passed, so the loop copies that one number
  // and the mode chosen above says how to read it. The test is for presence, so a given value of 0
  // is copied too.
  for (const std::optional<double>& given :
       {settings.eps, settings.eps_std, settings.rate, settings.eps_max, settings.eps_mean,
        settings.neighbours, settings.local_rate}) {
    if (given) request.threshold.value = *given;
  }
  // A corridor replaces the whole threshold, mode included, so this must follow the assignments
  // above.
  if (settings.corridor) request.threshold = corridor_of(*settings.corridor);
  request.normalize = settings.normalize;
  request.embedding = settings.embedding;
  request.norm = parse_norm(settings.norm);
  request.comparison = settings.less_equal ? Comparison::less_equal : Comparison::less;
  request.theiler = settings.theiler;
  return request;
}

// The spans view the vectors inside `input` without copying, so it must outlive them and its
// columns must not be resized meanwhile.
std::vector<std::span<const double>> column_spans(const InputColumns& input) {
  std::vector<std::span<const double>> spans;
  for (const std::vector<double>& column : input.columns) spans.emplace_back(column);
  return spans;
}

InputColumns read_input(const MpiContext& job, const InputSettings& input) {
  ReaderOptions reader;
  reader.columns = input.columns;
  // Parsing happens on each rank before the collective read, so a bad delimiter throws before any
  // rank waits for data. Without a delimiter the reader keeps its own default.
  if (!input.delimiter.empty()) reader.delimiter = parse_delimiter(input.delimiter);
  reader.missing = input.exclude_missing;
  return input_from_root(job, [&] { return read_columns(input.file, reader); });
}

// Needs plot.input, plot.space and plot.rule filled in beforehand, because only the eps of the
// rule is replaced here.
void resolve_on(const MpiContext& job, PreparedPlot& plot, const Threshold& threshold, int threads,
                const ProgressCallback& progress) {
  const std::vector<std::span<const double>> spans = column_spans(plot.input);
  // Set before the search, since resolve_request takes the threshold from plot.request.
  plot.request.threshold = threshold;
  plot.resolved = computed_on_root(job, [&] {
    return library_call(plot.input, [&] {
      return resolve_request(spans, plot.space, plot.request, threads, progress);
    });
  });
  plot.rule.eps = plot.resolved.eps;
}

PreparedPlot plot_of(const MpiContext& job, InputColumns input, const PlotRequest& request,
                     int threads, const ProgressCallback& progress) {
  PreparedPlot prepared;
  // The columns move to their final place first; `input` is spent after this, so the spans below
  // are taken from prepared.input.
  prepared.input = std::move(input);
  prepared.request = request;
  prepared.space = agreed(job, [&] {
    return library_call(prepared.input,
                        [&] { return embed_request(column_spans(prepared.input), request); });
  });
  // The 0 only holds the place of eps until resolve_on writes the resolved one.
  prepared.rule = rule_of(request, 0);
  resolve_on(job, prepared, request.threshold, threads, progress);
  return prepared;
}

PreparedPlot prepare_plot(const MpiContext& job, const InputSettings& input,
                          const PlotSettings& plot, int threads, const ProgressCallback& progress) {
  const PlotRequest request = request_of(plot);  // a usage error comes before the input is read
  // Excluding missing samples takes a separate path, which also gets the columns from read_input.
  if (input.exclude_missing) {
    return gapped_plot_of(job, read_input(job, input), request, threads, progress);
  }
  return plot_of(job, read_input(job, input), request, threads, progress);
}

PreparedPlot prepare_paired_plot(const MpiContext& job, const InputSettings& input,
                                 const std::string& second_file, PlotKind kind,
                                 const PlotSettings& plot, int threads,
                                 const ProgressCallback& progress) {
  const PlotRequest request = request_of(plot);
  auto [first, second] = read_paired_inputs(job, input, second_file);
  return paired_plot_of(job, std::move(first), std::move(second), kind, request, threads, progress);
}

// Both reads are collective, so every rank takes the first series and then the second. Standard
// input can be consumed only once, hence the check before either read.
std::pair<InputColumns, InputColumns> read_paired_inputs(const MpiContext& job,
                                                         const InputSettings& input,
                                                         const std::string& second_file) {
  if (input.file == "-" && second_file == "-") {
    throw UsageError("the first series and the second cannot both be standard input");
  }
  InputSettings second_input = input;
  second_input.file = second_file;
  InputColumns first = read_input(job, input);
  return {std::move(first), read_input(job, second_input)};
}

PreparedPlot paired_plot_of(const MpiContext& job, InputColumns first, InputColumns second_input,
                            PlotKind kind, const PlotRequest& request, int threads,
                            const ProgressCallback& progress) {
  PreparedPlot prepared;
  prepared.kind = kind;
  prepared.input = std::move(first);
  prepared.second.input = std::move(second_input);
  prepared.request = request;
  SecondSeries& second = prepared.second;
  // One lambda embeds both series with the same request, and a failure names the series whose
  // columns were passed in.
  const auto embed_of = [&](const InputColumns& columns) {
    return agreed(job, [&] {
      return library_call(columns, [&] { return embed_request(column_spans(columns), request); });
    });
  };
  prepared.space = embed_of(prepared.input);
  second.space = embed_of(second.input);
  prepared.rule = rule_of(request, 0);
  if (kind == PlotKind::cross) {
    try {
      check_cross_columns(prepared.input.columns.size(), second.input.columns.size(),
                          {prepared.input.source, second.input.source});
    } catch (const std::invalid_argument& e) {
      // The message gets no source prefix here because both source names were handed to the check.
      throw DataError(e.what());
    }
    // The first series' columns come before the second's: with two columns each, spans 0 and 1 are
    // the first's and 2 and 3 the second's.
    std::vector<std::span<const double>> both = column_spans(prepared.input);
    for (std::span<const double> column : column_spans(second.input)) both.push_back(column);
    prepared.resolved = computed_on_root(job, [&] {
      return library_call(prepared.input, [&] {
        return resolve_cross_request(both, prepared.space, second.space, request, threads,
                                     progress);
      });
    });
    prepared.rule.eps = prepared.resolved.eps;
    // A cross plot has one threshold, so the second series gets copies of the finished rule and
    // result. This must come after eps is set. The return below skips the vector count check, so
    // the two series of a cross plot may differ in length.
    second.rule = prepared.rule;
    second.resolved = prepared.resolved;
    return prepared;
  }
  // A joint plot compares the same pair of indices in both series, so the sizes must match.
  // Checking before the searches avoids paying for them on unusable input.
  if (second.space.size != prepared.space.size) {
    throw DataError(second.input.source + ": a joint plot needs as many vectors in it as in " +
                    prepared.input.source + " (" + std::to_string(prepared.space.size) + ", not " +
                    std::to_string(second.space.size) + ")");
  }
  // Two searches, one a series: each reports on its half of the progress, so the second does
  // not stall where the first ended.
  const auto half = [&progress](std::uint64_t k) -> ProgressCallback {
    // An empty callback stays empty, so the library is not given a wrapper that would call
    // nothing.
    if (!progress) return {};
    return [progress, k](std::uint64_t done, std::uint64_t total) {
      // With a total of 100, 50 done is 50 of 200 (25 %) in the first search and 150 of 200 (75 %)
      // in the second. The result is passed on so that a request to stop still reaches the search.
      return progress(k * total + done, 2 * total);
    };
  };
  resolve_on(job, prepared, request.threshold, threads, half(0));
  const std::vector<std::span<const double>> spans = column_spans(second.input);
  // resolve_on writes the first series' fields, so the second is resolved here by the same steps.
  second.resolved = computed_on_root(job, [&] {
    return library_call(second.input, [&] {
      return resolve_request(spans, second.space, request, threads, half(1));
    });
  });
  second.rule = rule_of(request, second.resolved.eps);
  return prepared;
}

Record plot_parameters(const PreparedPlot& plot) {
  Record record = {{"input", plot.input.source}, {"columns", plot.input.names}};
  if (plot.kind != PlotKind::recurrence) {
    record.push_back({plot.kind == PlotKind::cross ? "cross" : "joint", plot.second.input.source});
  }
  for (NamedParameter& parameter : request_parameters(plot.request)) {
    // Each parameter's own variant is unpacked and rewrapped as the matching alternative of Value.
    record.push_back(
        {std::move(parameter.name),
         std::visit([](auto&& v) { return Value{std::move(v)}; }, std::move(parameter.value))});
  }
  add_missing_parameters(plot, record);
  return record;
}

// In a neighbour mode K is worked out from the n passed in and `resolved` is not read. Otherwise
// the rate shown is the one achieved, not the one asked.
Record threshold_fields(std::size_t n, const ResolvedThreshold& resolved,
                        const Threshold& threshold) {
  if (neighbour_mode(threshold.mode)) {
    return {{"n", std::uint64_t{n}}, {"neighbours", std::uint64_t{neighbours_of(threshold, n)}}};
  }
  Record record = {{"n", std::uint64_t{n}}, {"eps", resolved.eps}};
  if (threshold.mode == ThresholdMode::rate) record.push_back({"rate", resolved.rate});
  return record;
}

Record plot_threshold_fields(std::size_t n, const PreparedPlot& plot) {
  return plot_threshold_fields(n, plot.kind, plot.resolved, plot.second.resolved,
                               plot.request.threshold);
}

Record plot_threshold_fields(std::size_t n, PlotKind kind, const ResolvedThreshold& resolved,
                             const ResolvedThreshold& second, const Threshold& threshold) {
  Record record = threshold_fields(n, resolved, threshold);
  // A joint plot with a rate gives n, eps, rate, eps_b, rate_b. A cross plot adds nothing, as its
  // second threshold is a copy of the first.
  if (kind == PlotKind::joint) {
    record.push_back({"eps_b", second.eps});
    if (threshold.mode == ThresholdMode::rate) record.push_back({"rate_b", second.rate});
  }
  return record;
}

Record result_row(const PreparedPlot& plot, std::size_t n, const Record& measures,
                  std::optional<std::size_t> start) {
  Record row;
  // Tests for presence, so a window that starts at 0 still gets its "start" field.
  if (start) row.push_back({"start", std::uint64_t{*start}});
  for (Field& field : plot_threshold_fields(n, plot)) {
    row.push_back(std::move(field));
  }
  row.insert(row.end(), measures.begin(), measures.end());
  return row;
}

PlotPhases plot_phases(ProgressDisplay& display, const PlotSettings& plot, std::string work) {
  // With a rate, a computation that is half done shows 0.8 + 0.5 * 0.2 = 90 %; without one it
  // spans the whole bar and shows 50 %.
  const double split = plot.rate ? 0.8 : 0.0;
  return {display.phase("choosing eps for the rate", 0, split),
          display.phase(std::move(work), split, 1)};
}

}  // namespace rpcover::cli
