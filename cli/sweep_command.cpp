/*
 * Measures a recurrence plot at each value of one swept parameter and reports one row per value.
 * plan_of turns the option texts into a SweepPlan; compute_sweep builds the base plot at the first
 * value and hands the plan to one of three sweeps: thresholds in one pass, point by point, or
 * paired for a cross or joint plot. The sweeps spread their points over the ranks, and rank 0
 * gathers them in order. sweep_document and sweep_significance_table then make tables of the
 * SweepRun, which the command's lambda stages and commits together.
 */
#include "cli/sweep_command.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include <CLI/CLI.hpp>

#include "cli/atomic_file.hpp"
#include "cli/distributed/distributed_map.hpp"
#include "cli/distributed/mpi_context.hpp"
#include "cli/distributed/result_words.hpp"
#include "cli/gnuplot_figure.hpp"
#include "cli/neighbour_runs.hpp"
#include "cli/option_checks.hpp"
#include "cli/plot_options.hpp"
#include "cli/result_records.hpp"
#include "cli/significance_records.hpp"
#include "cli/sweep_range.hpp"
#include "phase/neighbour_request.hpp"
#include "rqa/neighbour_rqa.hpp"
#include "rqa/quantify.hpp"
#include "surrogates/plot_measures.hpp"

namespace rpcover::cli {

namespace {

// The values of the swept parameter, and the single values of the others.
struct SweepPlan {
  // Which setting the values belong to; the sweeps choose by it what has to be made again at each
  // point.
  SweepParameter parameter = SweepParameter::eps;
  std::string range;
  // Held as doubles for every parameter. The integer ones are at most 2^30, which a double holds
  // exactly, so casting them back loses nothing.
  std::vector<double> values;
  PlotRequest request;  // the fixed settings, with the first value of the swept one
  // The cover inputs of every point, unless they are the swept parameter; inputs_at makes that
  // choice.
  int inputs = 30;
};

// An empty problem text means that the value is fine for the mode; otherwise the text is put after
// the option's name in the UsageError.
void check_single_real(const char* option, double value, ThresholdMode mode) {
  const std::string problem = threshold_value_problem(mode, value, fmt::format("{}", value));
  if (!problem.empty()) throw UsageError(fmt::format("{}: {}", option, problem));
}

// The upper bound of 2^30 is below the largest 32-bit int, so the cast after the check cannot
// overflow.
int checked_int(const char* option, long long value, long long low) {
  if (value < low || value > (1LL << 30)) {
    throw UsageError(fmt::format("{}: {} is not between {} and {}", option, value, low, 1LL << 30));
  }
  return static_cast<int>(value);
}

// Finds the one option written as a range, then parses all of them, a single value becoming a list
// of one. The front of each list goes into the request, and the swept list becomes the plan's
// values. The request thus describes point 0, and the sweeps rely on that when they reuse the base
// plot.
SweepPlan plan_of(const SweepSettings& s) {
  struct Candidate {
    SweepParameter parameter;
    const std::string* text;
  };
  const Candidate candidates[] = {{SweepParameter::eps, &s.eps},
                                  {SweepParameter::rate, &s.rate},
                                  {SweepParameter::dimension, &s.dimension},
                                  {SweepParameter::delay, &s.delay},
                                  {SweepParameter::inputs, &s.inputs}};
  SweepPlan plan;
  int ranges = 0;
  // With several ranges the last one found would stay in the plan, but the count below refuses
  // that case. For example --eps 0.1:1:10 with --rate 0.05 counts one range, and with --dimension
  // 1:8 it counts two.
  for (const Candidate& c : candidates) {
    if (is_range(*c.text)) {
      plan.parameter = c.parameter;
      plan.range = *c.text;
      ++ranges;
    }
  }
  if (ranges != 1) {
    throw UsageError(ranges == 0 ? "give one range: --eps A:B:K, --rate A:B:K, --dimension A:B, "
                                   "--delay A:B or --inputs A:B"
                                 : "only one parameter can be swept at a time");
  }
  const bool cover = s.measure == "cover";
  if (plan.parameter == SweepParameter::inputs && !cover) {
    throw UsageError("--inputs is swept with --measure cover only");
  }
  const bool real = plan.parameter == SweepParameter::eps || plan.parameter == SweepParameter::rate;
  if (s.log && !real) throw UsageError("--log is for --eps and --rate ranges");

  // The thresholds, dimension and delay arrive as text beside these settings, so a copy is
  // completed with their first values before request_of reads it.
  PlotSettings plot = s.plot;
  // Returns doubles so that a swept integer list can serve as the plan's values unchanged.
  const auto ints = [&](const char* option, const std::string& text, long long low) {
    std::vector<double> out;
    for (long long v : integer_range(option, text)) out.push_back(checked_int(option, v, low));
    return out;
  };
  // Parsed even when not swept, since their first values are needed for the request. A dimension
  // or delay starts at 1, while the cover inputs may be 0.
  const std::vector<double> dimension = ints("--dimension", s.dimension, 1);
  const std::vector<double> delay = ints("--delay", s.delay, 1);
  const std::vector<double> inputs = ints("--inputs", s.inputs, 0);
  plot.embedding.dimension = static_cast<int>(dimension.front());
  plot.embedding.delay = static_cast<int>(delay.front());
  plan.inputs = static_cast<int>(inputs.front());
  if (!s.eps.empty()) {
    const std::vector<double> eps = real_range("--eps", s.eps, s.log);
    // The whole range is checked here, so a bad value late in it is refused before any plot is
    // made.
    for (double e : eps) check_single_real("--eps", e, ThresholdMode::fixed);
    plot.eps = eps.front();
    if (plan.parameter == SweepParameter::eps) plan.values = eps;
  }
  if (!s.rate.empty()) {
    const std::vector<double> rate = real_range("--rate", s.rate, s.log);
    for (double q : rate) check_single_real("--rate", q, ThresholdMode::rate);
    plot.rate = rate.front();
    if (plan.parameter == SweepParameter::rate) plan.values = rate;
  }
  // Must follow the assignments to `plot` above: the request is made from what the settings hold
  // at this moment.
  plan.request = request_of(plot);
  if (plan.parameter == SweepParameter::dimension) plan.values = dimension;
  if (plan.parameter == SweepParameter::delay) plan.values = delay;
  if (plan.parameter == SweepParameter::inputs) plan.values = inputs;
  return plan;
}

// `inputs` replaces the count in a copy of the trial settings, because an --inputs sweep gives
// each point its own.
CoverResult cover_at(const SweepSettings& s, const PreparedPlot& plot, int inputs,
                     const ProgressCallback& progress) {
  TrialSettings trials = s.trials;
  trials.inputs = inputs;
  return library_call(plot.input, [&] {
    const CoverOptions options = cover_options(trials, s.output.threads, progress);
    // The neighbour modes go through a plot built from the request, while the other modes pass the
    // space and the threshold rule straight to the library.
    if (neighbour_mode(plot.request.threshold.mode)) {
      return cover_error(request_neighbour_plot(plot.request, plot.space, s.output.threads),
                         options);
    }
    return cover_error(plot.space, plot.rule, options);
  });
}

// Takes the same two routes as cover_at: a requested plot for the neighbour modes, the space and
// its rule for the rest.
RqaMeasures rqa_at(const SweepSettings& s, const PreparedPlot& plot,
                   const ProgressCallback& progress) {
  return library_call(plot.input, [&] {
    const RqaOptions options = rqa_options(s.lines, plot.request, s.output.threads, progress);
    if (neighbour_mode(plot.request.threshold.mode)) {
      return neighbour_rqa(request_neighbour_plot(plot.request, plot.space, s.output.threads),
                           options);
    }
    return rpcover::rqa(plot.space, plot.rule, options);
  });
}

// A point's trip between the ranks of an MPI job, every field exactly.
void put_point(WordWriter& writer, const SweepPoint& point) {
  // The order of these writes is the format: get_point has to read the same fields in the same
  // order. A field added to one and not to the other would shift everything read after it.
  writer.put(point.value);
  writer.put(std::uint64_t{point.n});
  writer.put(point.resolved.eps);
  writer.put(point.resolved.rate);
  writer.put(point.resolved_b.eps);
  writer.put(point.resolved_b.rate);
  put_measures(writer, point.measures);
  put_cover(writer, point.cover);
}

// Mirrors put_point word for word; n alone among the fields read here is taken as an integer word,
// the others as numbers.
SweepPoint get_point(WordReader& reader) {
  SweepPoint point;
  point.value = reader.number();
  point.n = reader.word();
  point.resolved.eps = reader.number();
  point.resolved.rate = reader.number();
  point.resolved_b.eps = reader.number();
  point.resolved_b.rate = reader.number();
  point.measures = get_measures(reader);
  point.cover = get_cover(reader);
  return point;
}

// Fills what every kind of sweep shares and leaves the second threshold, the measures and the
// cover at their defaults for the caller to set.
SweepPoint point_of(double value, const PreparedPlot& plot) {
  SweepPoint point;
  point.value = value;
  point.n = plot.space.size;
  point.resolved = plot.resolved;
  return point;
}

// Throws UsageError unless every --plot-y name is a field a row of this sweep can have, so
// that a typo is reported before the computation.
void check_plot_fields(const SweepSettings& s) {
  std::vector<std::string> names = {"n", "eps", "rate", "target_rate", "dimension", "delay"};
  // Records of empty results are built only for their field names, so the list of accepted names
  // follows the record functions without a copy of it here.
  for (const Field& f : s.measure == "cover" ? cover_record({}) : measures_record({})) {
    names.push_back(f.name);
  }
  for (const std::string& y : s.plot_y) {
    if (std::find(names.begin(), names.end(), y) == names.end()) {
      throw UsageError(
          fmt::format("--plot-y: no field \"{}\" (fields: {})", y, fmt::join(names, ", ")));
    }
  }
}

}  // namespace

// A rate sweep is headed target_rate because "rate" is the field of the rate achieved.
// sweep_document drops fields named like the swept column, so sharing the name would lose the
// achieved rate.
std::string sweep_column(SweepParameter parameter) {
  switch (parameter) {
    case SweepParameter::rate:
      return "target_rate";
    case SweepParameter::dimension:
      return "dimension";
    case SweepParameter::delay:
      return "delay";
    case SweepParameter::inputs:
      return "inputs";
    case SweepParameter::eps:
      break;
  }
  return "eps";
}

namespace {

// The measures of every threshold of the plan, each rank's share in one pass over the plot.
std::vector<SweepPoint> threshold_sweep(const MpiContext& job, const SweepSettings& settings,
                                        const SweepPlan& plan, const PreparedPlot& base,
                                        ProgressDisplay& display) {
  const std::size_t count = plan.values.size();
  const int threads = settings.output.threads;
  // Computes the points from share.begin up to, but not including, share.end. The thresholds are
  // resolved one after another on one copy of the base plot, then all are measured together.
  const auto points_of = [&](const MpiContext& share_job, UnitRange share) {
    PreparedPlot plot = base;
    std::vector<SweepPoint> points;
    std::vector<double> eps;
    for (std::size_t k = share.begin; k < share.end; ++k) {
      if (k > 0) {  // the base plot has the first value already
        // Progress is split into count + 1 stages: compute_sweep uses stage 0 for the base plot,
        // the thresholds take stages 1 to count - 1, and the pass takes the last. With 25 values
        // the thresholds fill stages 1 to 24 and the pass stage 25.
        resolve_on(share_job, plot, {plan.request.threshold.mode, plan.values[k]}, threads,
                   display.stage(k, count + 1));
      }
      points.push_back(point_of(plan.values[k], plot));
      // Kept parallel to `points`: eps[i] is the resolved threshold of points[i], which for a rate
      // sweep differs from the swept value.
      eps.push_back(plot.resolved.eps);
    }
    // A rank may get no values when there are fewer of them than ranks; it then skips the pass
    // over the plot.
    if (points.empty()) return points;
    const std::vector<RqaMeasures> measures = library_call(base.input, [&] {
      return rqa_thresholds(
          plot.space, plot.rule, eps,
          rqa_options(settings.lines, plot.request, threads, display.stage(count, count + 1)));
    });
    // Pairs by position, so the measures must come back in the order of the thresholds given.
    for (std::size_t i = 0; i < points.size(); ++i) points[i].measures = measures[i];
    return points;
  };
  // Ranks that receive no gathered result return an empty list, which later code takes as nothing
  // to report.
  return distributed_chunks(job, count, points_of, put_point, get_point)
      .value_or(std::vector<SweepPoint>{});
}

// Returns the plot request of point k of the plan: the fixed settings with the swept threshold,
// dimension or delay at its value (an --inputs sweep keeps the request).
PlotRequest request_at(const SweepPlan& plan, std::size_t k) {
  // Only the threshold's value changes below; its mode is already right, because the request was
  // made from the first value of the same option.
  PlotRequest at = plan.request;
  const double value = plan.values[k];
  switch (plan.parameter) {
    case SweepParameter::eps:
    case SweepParameter::rate:
      at.threshold.value = value;
      break;
    case SweepParameter::dimension:
      at.embedding.dimension = static_cast<int>(value);
      break;
    case SweepParameter::delay:
      at.embedding.delay = static_cast<int>(value);
      break;
    case SweepParameter::inputs:
      break;
  }
  return at;
}

// Returns the cover inputs of point k of the plan.
int inputs_at(const SweepPlan& plan, std::size_t k) {
  // The plan's values are inputs only when inputs are swept; in any other sweep they are
  // thresholds, dimensions or delays and must not be used here.
  return plan.parameter == SweepParameter::inputs ? static_cast<int>(plan.values[k]) : plan.inputs;
}

// The measures of the cross or joint plot of every value of the plan, each point the plot
// rqa --cross/--joint makes at that value (both series embedded and their thresholds resolved
// again), one library call each.
std::vector<SweepPoint> paired_sweep(const MpiContext& job, const SweepSettings& settings,
                                     const SweepPlan& plan, const PreparedPlot& base,
                                     ProgressDisplay& display) {
  const std::size_t count = plan.values.size();
  const int threads = settings.output.threads;
  const auto point_at = [&](const MpiContext& share_job, std::size_t k) {
    // Asked before each point, so a cancelled sweep does not begin another plot.
    if (!display.keep_going()) throw Cancelled();
    const ProgressCallback progress = display.stage(k, count);
    // Declared outside the branch because `plot` may point to it until the end of the point.
    PreparedPlot own;
    const PreparedPlot* plot = &base;  // the base plot has the first value already
    if (k > 0) {
      own = paired_plot_of(share_job, base.input, base.second.input, base.kind, request_at(plan, k),
                           threads, progress);
      plot = &own;
    }
    // point_of knows only the first series, so the second threshold is added here, and n is then
    // replaced by the size the measures report for the paired plot.
    SweepPoint point = point_of(plan.values[k], *plot);
    point.resolved_b = plot->second.resolved;
    point.measures = library_call(plot->input, [&] {
      return paired_measures(*plot, rqa_options(settings.lines, plot->request, threads, progress));
    });
    point.n = point.measures.n;
    return point;
  };
  return distributed_map(job, count, point_at, put_point, get_point)
      .value_or(std::vector<SweepPoint>{});
}

// Returns the measure function of a threshold sweep of the measures: each point's threshold
// resolved on the series it is given (as rqa_measure_function resolves it), then the measures
// of every threshold in one pass over the plot, as the data's rows are computed.
MeasureFunction threshold_sweep_function(const SweepSettings& settings, const SweepPlan& plan) {
  // The requests and line settings are captured by value, so the returned function does not depend
  // on the plan or the settings staying alive.
  std::vector<PlotRequest> requests;
  for (std::size_t k = 0; k < plan.values.size(); ++k) requests.push_back(request_at(plan, k));
  const LineSettings lines = settings.lines;
  return [requests, lines](std::span<const double> series) {
    const RequestedPlot plot = plot_on_series(requests.front(), series);
    // One space serves all thresholds because a threshold sweep leaves the embedding alone; the
    // further plots are made only to resolve their eps. Three rates thus mean three plots on the
    // series, but one pass of measuring.
    std::vector<double> eps = {plot.rule.eps};
    for (std::size_t k = 1; k < requests.size(); ++k) {
      eps.push_back(plot_on_series(requests[k], series).rule.eps);
    }
    std::vector<NamedValue> values;
    // Runs on one thread and without progress: compute_sweep gives the threads to
    // run_significance, which calls this function. The values are appended point by point in plan
    // order, which sweep_significance_table counts on.
    for (const RqaMeasures& measures :
         rqa_thresholds(plot.space, plot.rule, eps, rqa_options(lines, requests.front(), 1, {}))) {
      for (const auto& [name, value] : measure_fields(measures)) {
        values.push_back({std::string(name), value});
      }
    }
    return values;
  };
}

// Returns the measure function of the whole sweep: the measures (or the cover error) of every
// point of the plan in turn, each point's plot made on the series it is given as the data's
// is, so one surrogate serves every point.
MeasureFunction sweep_measure_function(const SweepSettings& settings, const SweepPlan& plan) {
  // Takes the one-pass route in the same case as compute_sweep does for the data. A cover sweep
  // over thresholds goes point by point below.
  if (settings.measure != "cover" &&
      (plan.parameter == SweepParameter::eps || plan.parameter == SweepParameter::rate)) {
    return threshold_sweep_function(settings, plan);
  }
  std::vector<MeasureFunction> points;
  // Each point gets a complete function of its own, with its request and, for the cover, its
  // inputs fixed now rather than at the call.
  for (std::size_t k = 0; k < plan.values.size(); ++k) {
    const PlotRequest at = request_at(plan, k);
    if (settings.measure == "cover") {
      TrialSettings trials = settings.trials;
      trials.inputs = inputs_at(plan, k);
      points.push_back(cover_measure_function(at, cover_options(trials, 1, {})));
    } else {
      points.push_back(rqa_measure_function(at, settings.lines.lmin, settings.lines.vmin));
    }
  }
  // Joins the points' values in plan order without marking which point a value is from; its
  // position alone tells, so neither the order nor the number of values per point may vary.
  return [points](std::span<const double> series) {
    std::vector<NamedValue> values;
    for (const MeasureFunction& point : points) {
      for (NamedValue& v : point(series)) values.push_back(std::move(v));
    }
    return values;
  };
}

// Throws UsageError for what a sweep of a cross or joint plot does not do.
void check_paired_sweep(const SweepSettings& settings) {
  if (settings.measure == "cover") {
    throw UsageError("--cross and --joint sweep the measures, not --measure cover");
  }
  if (settings.significance.surrogates != 0) {
    throw UsageError("--surrogates tests one series' plot, not with --cross or --joint");
  }
}

// The measures or the cover error of every value of the plan, one library call each.
std::vector<SweepPoint> point_sweep(const MpiContext& job, const SweepSettings& settings,
                                    const SweepPlan& plan, const PreparedPlot& base, bool cover,
                                    ProgressDisplay& display) {
  // Serves the cover for any swept parameter, and the measures when the dimension or delay is
  // swept.
  const std::size_t count = plan.values.size();
  const int threads = settings.output.threads;
  const auto point_at = [&](const MpiContext& share_job, std::size_t k) {
    if (!display.keep_going()) throw Cancelled();
    const double value = plan.values[k];
    const ProgressCallback progress = display.stage(k, count);
    const int inputs = inputs_at(plan, k);
    PreparedPlot own;
    const PreparedPlot* plot = &base;  // the base plot has the first value already
    // Makes again only what the parameter affects: a threshold is resolved on a copy of the base
    // plot, a dimension or delay needs a new embedding of the input, and the cover inputs leave
    // the plot as it is, so `plot` keeps pointing to the base.
    if (k > 0) {
      switch (plan.parameter) {
        case SweepParameter::eps:
        case SweepParameter::rate:
          own = base;
          resolve_on(share_job, own, request_at(plan, k).threshold, threads, progress);
          plot = &own;
          break;
        case SweepParameter::dimension:
        case SweepParameter::delay:
          own = plot_of(share_job, base.input, request_at(plan, k), threads, progress);
          plot = &own;
          break;
        case SweepParameter::inputs:
          break;
      }
    }
    SweepPoint point = point_of(value, *plot);
    if (cover) {
      point.cover = cover_at(settings, *plot, inputs, progress);
    } else {
      point.measures = rqa_at(settings, *plot, progress);
    }
    return point;
  };
  return distributed_map(job, count, point_at, put_point, get_point)
      .value_or(std::vector<SweepPoint>{});
}

}  // namespace

// Runs in a fixed order: option checks, the plan, the base plot at the first value, the points,
// the test. All ranks must call it, since the later steps share their work over the job. On ranks
// other than 0 the returned points are empty.
SweepRun compute_sweep(const MpiContext& job, const SweepSettings& given,
                       ProgressDisplay& display) {
  // Under MPI the values are dealt out over the ranks (each measures its share on its own, with
  // its share of the cores) and rank 0 gets every point in order.
  SweepSettings settings = given;
  // The settings are copied so that this rank's share of the threads, and the Theiler window
  // below, can be set without changing the caller's.
  settings.output.threads = job.threads(given.output.threads);
  const bool paired = !settings.cross.empty() || !settings.joint.empty();
  if (paired) check_paired_sweep(settings);
  check_significance(settings.significance, settings.output);
  check_neighbour_significance(settings.plot, settings.significance);
  refuse_with_neighbours(settings.plot, paired, "for one series' plot", "--cross or --joint");
  if (!settings.plot_file.empty() &&
      (same_output(settings.plot_file, settings.output.output) ||
       same_output(settings.plot_file, settings.significance.file))) {
    throw UsageError("--plot names the same file as another output: give two files");
  }
  // theiler_given tells a -w typed by the user from the default, so an explicit window is kept for
  // a cross plot too. This has to come before plan_of, which builds the request from these
  // settings.
  if (!settings.cross.empty() && !settings.theiler_given) {
    settings.plot.theiler = 0;  // every diagonal of a cross plot
  }
  const SweepPlan plan = plan_of(settings);
  check_plot_fields(settings);
  SweepRun run;
  run.parameter = plan.parameter;
  run.cover = settings.measure == "cover";
  const std::size_t count = plan.values.size();
  if (paired) {
    const bool cross = !settings.cross.empty();
    auto [first, second] =
        read_paired_inputs(job, settings.input, cross ? settings.cross : settings.joint);
    run.base = paired_plot_of(job, std::move(first), std::move(second),
                              cross ? PlotKind::cross : PlotKind::joint, plan.request,
                              settings.output.threads, display.stage(0, count));
    run.points = paired_sweep(job, settings, plan, run.base, display);
    // No test is run here: check_paired_sweep has already refused surrogates for paired plots.
    return run;
  }
  run.base = plot_of(job, read_input(job, settings.input), plan.request, settings.output.threads,
                     display.stage(0, count + 1));
  // Only the measures have the one-pass route; a cover sweep over thresholds still takes
  // point_sweep.
  const bool thresholds =
      plan.parameter == SweepParameter::eps || plan.parameter == SweepParameter::rate;
  run.points = !run.cover && thresholds
                   ? threshold_sweep(job, settings, plan, run.base, display)
                   : point_sweep(job, settings, plan, run.base, run.cover, display);
  // Called on every rank even when no test is asked, in which case it returns nothing. The measure
  // function covers the whole sweep, so the same surrogates are measured at every point.
  run.significance = run_significance(job, run.base, sweep_measure_function(settings, plan),
                                      settings.significance, settings.output.threads);
  return run;
}

namespace {

// Returns the swept value of a point as its column shows it.
Field swept_field(SweepParameter parameter, double value) {
  // Integer parameters travel as doubles in the plan and are turned back here, so a dimension of 3
  // is written as an integer.
  const bool integral = parameter == SweepParameter::dimension ||
                        parameter == SweepParameter::delay || parameter == SweepParameter::inputs;
  return {sweep_column(parameter),
          integral ? Value{static_cast<std::int64_t>(value)} : Value{value}};
}

}  // namespace

std::optional<Table> sweep_significance_table(const SweepRun& run) {
  // Without points there is nothing to label, and the division below would be by zero.
  if (!run.significance || run.points.empty()) return std::nullopt;
  Table table = significance_table(*run.significance);
  // The test's rows come in blocks, one block per point in plan order. With 3 points and 24 rows a
  // block has 8, so row 17 belongs to point 17 / 8 = 2, the third. This holds only while every
  // point yields the same number of values.
  const std::size_t per_point = table.rows.size() / run.points.size();
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    Record& row = table.rows[i];
    row.insert(row.begin(), swept_field(run.parameter, run.points[i / per_point].value));
  }
  return table;
}

// Each row starts with the swept value, and a field of the same name is left out of the rest, so
// that the column appears once: an eps sweep drops the eps of the threshold fields.
Document sweep_document(const SweepRun& run, const SweepSettings& settings) {
  const std::string column = sweep_column(run.parameter);
  Table table{"sweep", {}};
  for (const SweepPoint& point : run.points) {
    Record rest = plot_threshold_fields(point.n, run.base.kind, point.resolved, point.resolved_b,
                                        run.base.request.threshold);
    rest = joined(rest, run.cover ? cover_record(point.cover) : measures_record(point.measures));
    Record row = {swept_field(run.parameter, point.value)};
    for (Field& field : rest) {
      if (field.name != column) row.push_back(std::move(field));
    }
    table.rows.push_back(std::move(row));
  }
  Document document;
  document.tables.push_back(std::move(table));
  Record parameters;
  for (Field& field : plot_parameters(run.base)) {
    // The base plot knows only the first value of the swept parameter, which would be misleading
    // as a parameter of the whole table.
    if (field.name != column) parameters.push_back(std::move(field));
  }
  parameters.push_back({"measure", settings.measure});
  parameters.push_back({"sweep", column});
  if (run.cover) {
    parameters.push_back({"trials", std::int64_t{settings.trials.trials}});
    parameters.push_back({"seed", std::uint64_t{settings.trials.seed}});
    parameters.push_back({"exclude_target", settings.trials.exclude_target});
  } else {
    parameters.push_back({"lmin", std::uint64_t{settings.lines.lmin}});
    parameters.push_back({"vmin", std::uint64_t{settings.lines.vmin}});
  }
  document.parameters = std::move(parameters);
  // Has to follow the assignment of document.parameters, which would otherwise overwrite the
  // test's parameters added here.
  if (std::optional<Table> significance = sweep_significance_table(run)) {
    add_significance_table(document, std::move(*significance), *run.significance,
                           settings.significance);
  }
  return document;
}

Subcommand add_sweep_command(CLI::App& app) {
  // Shared with the lambda below, because the options write into it during parsing and the run
  // reads it after this function has returned.
  auto s = std::make_shared<SweepSettings>();
  CLI::App* sub = app.add_subcommand("sweep", "the measures or the cover error over a range");
  add_input_options(*sub, s->input);
  sub->add_option("--measure", s->measure, "what each value is measured by")
      ->capture_default_str()
      ->check(CLI::IsMember({"rqa", "cover"}));
  // Bound as text, like the rate, dimension, delay and inputs, since the option takes either a
  // number or a range; plan_of parses and checks it later.
  sub->add_option("-e,--eps", s->eps, "threshold, or A:B:K for K thresholds from A to B")
      ->type_name("E|A:B:K");
  sub->add_option("--rate", s->rate, "recurrence rate, or A:B:K for K rates from A to B")
      ->type_name("Q|A:B:K");
  sub->add_option("--eps-std", s->plot.eps_std,
                  "threshold as a factor of the input's standard deviation")
      ->type_name("F")
      ->check(positive_finite());
  add_corridor_option(*sub, s->plot);
  sub->add_flag("--log", s->log, "space the K values of --eps or --rate logarithmically");
  sub->add_option("-m,--dimension", s->dimension, "embedding dimension, or A:B[:S]")
      ->capture_default_str()
      ->type_name("M|A:B");
  sub->add_option("-t,--delay", s->delay, "embedding delay, or A:B[:S]")
      ->capture_default_str()
      ->type_name("T|A:B");
  sub->add_option("-k,--inputs", s->inputs, "cover input columns, or A:B[:S]")
      ->capture_default_str()
      ->type_name("K|A:B");
  add_plot_options(*sub, s->plot, false, false);
  add_neighbour_options(*sub, s->plot);
  add_line_options(*sub, s->lines);
  add_trial_options(*sub, s->trials, false);
  // The pointer is kept so that --joint can exclude this option; compute_sweep would otherwise
  // take --cross and ignore --joint.
  CLI::Option* cross =
      sub->add_option("--cross", s->cross,
                      "sweep the cross plot of FILE's vectors against B's (as rpcover rqa "
                      "--cross; -w defaults to 0)")
          ->type_name("B");
  sub->add_option("--joint", s->joint,
                  "sweep the joint plot of FILE and B (as rpcover rqa --joint)")
      ->type_name("B")
      ->excludes(cross);
  add_significance_options(*sub, s->significance, /*histograms=*/false);
  add_output_options(*sub, s->output);
  sub->add_option("--plot", s->plot_file, "also draw the sweep into this PNG file (gnuplot)")
      ->type_name("FILE.png");
  // Without extra arguments each --plot-y takes one name, so a file name after it is not
  // swallowed; several fields need the option repeated.
  sub->add_option("--plot-y", s->plot_y,
                  "fields drawn by --plot (default RR, DET, LAM; for the cover "
                  "mean_error_over_n)")
      ->type_name("NAME")
      ->allow_extra_args(false);
  sub->footer(
      "Exactly one of --eps, --rate, --dimension, --delay, --inputs is a range. One row per "
      "value: the swept value first, then n, eps (and the achieved rate for --rate), then the "
      "measures or the cover fields. A threshold sweep of the measures is computed in one pass "
      "over the plot.\n"
      "--cross B, --joint B: every point is the plot rpcover rqa --cross/--joint makes at "
      "that value (a joint row adds eps_b, and rate_b for --rate); they sweep --eps, --rate, "
      "--dimension and --delay of the measures.\n"
      "--surrogates K tests every point's measures against the same K surrogates of one "
      "column, drawn once from --surrogate-seed and measured at every point (a fixed eps kept, "
      "a rate or --eps-std resolved again on each surrogate; twin surrogates from the first "
      "point's plot): a \"significance\" table of one row per point and measure, the swept "
      "value first, then the columns rpcover rqa --help tells. CSV and TSV hold one table a "
      "file: give it its own with --significance-file.\n"
      "Examples:\n"
      "  rpcover sweep data.txt --eps 0.01:1:25 --log --plot eps.png\n"
      "  rpcover sweep data.txt --measure cover --eps 0.03 --inputs 2:50 -f csv\n"
      "  rpcover sweep data.txt --dimension 1:8 --delay 4 --rate 0.05 -f json\n"
      "  rpcover sweep a.txt --cross b.txt -m 2 --rate 0.01:0.1:10 -f csv\n"
      "  rpcover sweep data.txt --eps 0.05:0.3:6 --surrogates 99 -f csv -o sweep.csv "
      "--significance-file tests.csv\n");
  return {sub,
          [s, sub](const MpiContext& job) {
            const bool root = job.is_root();
            ProgressDisplay display("rpcover sweep", s->output.quiet || !root);
            // Can be asked only now that the command line is parsed; the value alone cannot tell a
            // typed window from the default.
            s->theiler_given = sub->get_option("--theiler")->count() > 0;
            const SweepRun run = compute_sweep(job, *s, display);
            if (!root) return;  // rank 0 writes for the whole MPI job
            const Document document = sweep_document(run, *s);
            // Every output is written aside and put in place together.
            OutputSet outputs;
            // Made a second time because the document leaves the table out when
            // --significance-file takes it.
            if (std::optional<Table> significance = sweep_significance_table(run)) {
              stage_significance_file(outputs, std::move(*significance), document, s->significance,
                                      s->output.format);
            }
            if (!s->plot_file.empty()) {
              Figure figure;
              figure.x = sweep_column(run.parameter);
              figure.y = !s->plot_y.empty() ? s->plot_y
                         : run.cover        ? std::vector<std::string>{"mean_error_over_n"}
                                            : std::vector<std::string>{"RR", "DET", "LAM"};
              figure.log_x = s->log;
              // The cover estimate's spread over its trials.
              figure.bars = {{"mean_error", "standard_error", ""},
                             {"mean_error_over_n", "standard_error", "n"}};
              figure.title = fmt::format("rpcover sweep: {} of {} against {}", s->measure,
                                         run.base.input.source, figure.x);
              // The sweep's table is the first one in the document, a significance table being
              // added after it. The figure joins the same output set, so it is put in place with
              // the others.
              draw_figure(document.tables.front().rows, figure, s->plot_file, &outputs);
            }
            outputs.stage_text(s->output.output, render(document, parse_format(s->output.format)));
            // Comes last, after everything is staged: a failure in drawing or rendering then
            // leaves none of the outputs in place.
            outputs.commit();
          },
          /*distributed=*/true};
}

}  // namespace rpcover::cli
