// The module rpcover._core: thin calls of the library on numpy input. Arguments arrive
// type-checked from the Python layer (rpcover/__init__.py); the library checks their values
// and its std::invalid_argument reaches Python as ValueError with the library's message.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "arrays.hpp"
#include "cover/cover_estimate.hpp"
#include "estimates.hpp"
#include "interruptible.hpp"
#include "missing.hpp"
#include "network/recurrence_network.hpp"
#include "phase/corridor_threshold.hpp"
#include "phase/distance_image.hpp"
#include "phase/neighbour_request.hpp"
#include "phase/plot_image.hpp"
#include "plots.hpp"
#include "results.hpp"
#include "rqa/given_plot.hpp"
#include "rqa/neighbour_rqa.hpp"
#include "rqa/plot_files.hpp"
#include "rqa/quantify.hpp"
#include "rqa/windowed.hpp"
#include "settings.hpp"
#include "signals/named_generators.hpp"
#include "surrogates.hpp"

namespace py = pybind11;

namespace rpcover::python {
namespace {

// Returns the cross plot of x and y: both embedded alike, one eps from both.
RequestedCrossPlot prepare_cross(const Columns& x, const Columns& y, const PhaseSettings& settings,
                                 const ProgressCallback& progress) {
  // The mode "rate" is let through by name before the general test, so it stays available here
  // whatever resolved_on_plot says of it. Other modes that are resolved on the plot's own
  // distances are refused before either series is embedded.
  if (settings.threshold_mode != "rate" &&
      resolved_on_plot(threshold_mode_named(settings.threshold_mode))) {
    throw std::invalid_argument(settings.threshold_mode +
                                ": a fraction of the plot's distances is not available for cross "
                                "plots; give eps, eps_std or rate");
  }
  return prepare_cross_request(x.columns, y.columns, request_of(settings), settings.threads,
                               {"x", "y"}, progress);
}

// Returns the plot of fixed neighbours of the settings on the prepared space, when they ask
// for one (nothing otherwise).
std::optional<NeighbourPlot> neighbours_of(const PreparedSpace& p, const PhaseSettings& settings) {
  const PlotRequest request = request_of(settings);
  // An empty result tells the caller to go on with the rule of the prepared space, so each caller
  // tests this first and falls back to p.rule.
  if (!neighbour_mode(request.threshold.mode)) return std::nullopt;
  return request_neighbour_plot(request, p.space, settings.threads);
}

// Returns the result with the K of a plot of fixed neighbours (none for k = 0).
py::dict with_neighbours(py::dict result, std::size_t k) {
  if (k != 0) result["neighbours"] = k;
  return result;
}

// A py::dict passed by value is a new reference to the same Python dictionary, so the entries land
// in the caller's result; returning it lets these helpers be nested in one expression.
py::dict with_threshold(py::dict result, const ResolvedThreshold& resolved) {
  add_threshold(result, resolved);
  return result;
}

// For joint results, where each series has its own threshold: both entries become pairs in the
// order (x, y), so swapping the arguments would silently swap what is reported.
py::dict with_thresholds(py::dict result, const ResolvedThreshold& x, const ResolvedThreshold& y) {
  result["eps"] = py::make_tuple(x.eps, y.eps);
  result["rate"] = py::make_tuple(x.rate, y.rate);
  return result;
}

// Shows the pattern of most calls below: the numpy input becomes columns while the GIL is held,
// the library works on the worker thread without it, and the dictionary is built after the worker
// has ended. Nothing inside the lambda may create or read a Python object.
py::dict rqa_call(py::handle x_in, const PhaseSettings& settings, std::size_t lmin,
                  std::size_t vmin) {
  const Columns x = to_columns(x_in, "x");
  auto [measures, resolved, k] = call_interruptible([&](const ProgressCallback& progress) {
    const PreparedSpace p = prepare_space(x, settings, x.columns, progress);
    const RqaOptions options = rqa_options(settings, lmin, vmin, progress);
    // Fixed neighbours are asked for first; in that branch the plot replaces p.rule, which is then
    // not used.
    if (const auto plot = neighbours_of(p, settings)) {
      return std::tuple(neighbour_rqa(*plot, options), p.resolved, plot->neighbours);
    }
    // The zero means that there is no K to report, and with_neighbours then adds no key. It is
    // written as std::size_t{0} because both returns must deduce the same tuple type; a plain 0
    // would make this one a tuple with an int.
    return std::tuple(rqa(p.space, p.rule, options), p.resolved, std::size_t{0});
  });
  return with_neighbours(with_threshold(measures_dict(measures), resolved), k);
}

// The space is prepared once from the whole series, so every window is judged by the same rule and
// the result carries a single threshold. See windowed_rate_call for windows without a common one.
py::dict windowed_call(py::handle x_in, const PhaseSettings& settings, std::size_t lmin,
                       std::size_t vmin, std::size_t window, std::size_t step) {
  const Columns x = to_columns(x_in, "x");
  auto [windows, resolved] = call_interruptible([&](const ProgressCallback& progress) {
    const PreparedSpace p = prepare_space(x, settings, x.columns, progress);
    return std::pair(
        windowed_rqa(p.space, p.rule, window, step, rqa_options(settings, lmin, vmin, progress)),
        p.resolved);
  });
  return with_threshold(windowed_dict(windows), resolved);
}

// The two spaces share one rule and one resolved threshold, so the result reports a single eps,
// unlike the pair of a joint plot.
py::dict cross_call(py::handle x_in, py::handle y_in, const PhaseSettings& settings,
                    std::size_t lmin, std::size_t vmin) {
  const auto [x, y] = series_pair(x_in, y_in);
  auto [measures, resolved] = call_interruptible([&](const ProgressCallback& progress) {
    const RequestedCrossPlot p = prepare_cross(x, y, settings, progress);
    return std::pair(cross_rqa(p.a, p.b, p.rule, rqa_options(settings, lmin, vmin, progress)),
                     p.resolved);
  });
  return with_threshold(measures_dict(measures), resolved);
}

py::dict joint_call(py::handle x_in, py::handle y_in, const PhaseSettings& settings,
                    std::size_t lmin, std::size_t vmin) {
  const auto [x, y] = series_pair(x_in, y_in);
  // Checked here so that the message names the arguments, not the library's parameters.
  if (x.length() != y.length()) {
    throw std::invalid_argument("y has " + std::to_string(y.length()) + " samples, x has " +
                                std::to_string(x.length()) +
                                ": a joint plot needs series of one length");
  }
  auto [measures, rx, ry] = call_interruptible([&](const ProgressCallback& progress) {
    // The settings are the same for both series, but each is prepared on its own and resolves its
    // own threshold. That is why the rules are passed separately and two resolved values come
    // back.
    const PreparedSpace a = prepare_space(x, settings, x.columns, progress);
    const PreparedSpace b = prepare_space(y, settings, y.columns, progress);
    return std::tuple(
        joint_rqa(a.space, a.rule, b.space, b.rule, rqa_options(settings, lmin, vmin, progress)),
        a.resolved, b.resolved);
  });
  return with_thresholds(measures_dict(measures), rx, ry);
}

// Embeds without resolving a threshold: settings.threshold_value is passed on as the rate to be
// reached in the windows. There is thus no common eps to add to the result.
py::dict windowed_rate_call(py::handle x_in, const PhaseSettings& settings, std::size_t lmin,
                            std::size_t vmin, std::size_t window, std::size_t step) {
  const Columns x = to_columns(x_in, "x");
  // Built before the worker starts, so a throw from here costs no thread; the lambda reads it by
  // reference while this frame waits.
  const PlotRequest request = request_of(settings);
  auto windows = call_interruptible([&](const ProgressCallback& progress) {
    const PhaseSpace space = embed_request(x.columns, request);
    return windowed_rate_rqa(space, request.norm, request.comparison, settings.threshold_value,
                             window, step, rqa_options(settings, lmin, vmin, progress));
  });
  return windowed_rate_dict(windows);
}

// The common eps of x and y is found once, over both whole series, and then applied in all
// windows.
py::dict windowed_cross_call(py::handle x_in, py::handle y_in, const PhaseSettings& settings,
                             std::size_t lmin, std::size_t vmin, std::size_t window,
                             std::size_t step) {
  const auto [x, y] = series_pair(x_in, y_in);
  auto [windows, resolved] = call_interruptible([&](const ProgressCallback& progress) {
    const RequestedCrossPlot p = prepare_cross(x, y, settings, progress);
    return std::pair(windowed_cross_rqa(p.a, p.b, p.rule, window, step,
                                        rqa_options(settings, lmin, vmin, progress)),
                     p.resolved);
  });
  return with_threshold(windowed_dict(windows), resolved);
}

// Both rules are fixed before the windows are cut. The result therefore has one row per window for
// the measures but only one (x, y) pair for eps and for rate.
py::dict windowed_joint_call(py::handle x_in, py::handle y_in, const PhaseSettings& settings,
                             std::size_t lmin, std::size_t vmin, std::size_t window,
                             std::size_t step) {
  const auto [x, y] = series_pair(x_in, y_in);
  auto [windows, rx, ry] = call_interruptible([&](const ProgressCallback& progress) {
    const PreparedSpace a = prepare_space(x, settings, x.columns, progress);
    const PreparedSpace b = prepare_space(y, settings, y.columns, progress);
    return std::tuple(windowed_joint_rqa(a.space, a.rule, b.space, b.rule, window, step,
                                         rqa_options(settings, lmin, vmin, progress)),
                      a.resolved, b.resolved);
  });
  return with_thresholds(windowed_dict(windows), rx, ry);
}

// The network of x, or with y the network of the joint plot of x and y (each its own eps).
py::dict network_call(py::handle x_in, py::handle y_in, const PhaseSettings& settings,
                      bool betweenness) {
  const bool joint = !y_in.is_none();
  // Optional because a pair exists only when y was given; pair may be dereferenced only where
  // joint is true.
  std::optional<SeriesPair> pair;
  if (joint) pair = series_pair(x_in, y_in);
  const Columns x = joint ? pair->x : to_columns(x_in, "x");
  auto [measures, rx, ry] = call_interruptible([&](const ProgressCallback& progress) {
    // Handing progress to the library is what makes Ctrl-C work: after a signal it returns false
    // and the library stops. Without it the call would still end with the handler's exception, but
    // only after the whole computation.
    const NetworkOptions options{.theiler = settings.theiler,
                                 .betweenness = betweenness,
                                 .threads = settings.threads,
                                 .progress = progress};
    const PreparedSpace a = prepare_space(x, settings, x.columns, progress);
    if (!joint) {
      // The default-constructed threshold only fills the third place, so that both returns have
      // one type. The last line of the function drops it when joint is false.
      return std::tuple(network(a.space, a.rule, options), a.resolved, ResolvedThreshold{});
    }
    const PreparedSpace b = prepare_space(pair->y, settings, pair->y.columns, progress);
    // Compares vectors after embedding rather than samples, since the nodes of the two networks
    // are matched by vector index.
    if (a.space.size != b.space.size) {
      throw std::invalid_argument("y: a joint network needs as many vectors in y as in x");
    }
    return std::tuple(joint_network(a.space, a.rule, b.space, b.rule, options), a.resolved,
                      b.resolved);
  });
  py::dict result = network_dict(measures);
  return joint ? with_thresholds(std::move(result), rx, ry) : with_threshold(std::move(result), rx);
}

// Both branches take the same options and differ only in the plot they sample, either fixed
// neighbours or the rule of the prepared space; k is again 0 for the latter.
py::dict cover_call(py::handle x_in, const PhaseSettings& settings, int inputs, int trials,
                    std::uint64_t seed, bool exclude_target, bool details) {
  const Columns x = to_columns(x_in, "x");
  auto [result, resolved, k] = call_interruptible([&](const ProgressCallback& progress) {
    const PreparedSpace p = prepare_space(x, settings, x.columns, progress);
    const CoverOptions options{.inputs = inputs,
                               .trials = trials,
                               .seed = seed,
                               .exclude_target = exclude_target,
                               .details = details,
                               .threads = settings.threads,
                               .progress = progress};
    if (const auto plot = neighbours_of(p, settings)) {
      return std::tuple(cover_error(*plot, options), p.resolved, plot->neighbours);
    }
    return std::tuple(cover_error(p.space, p.rule, options), p.resolved, std::size_t{0});
  });
  return with_neighbours(with_threshold(cover_dict(result), resolved), k);
}

// Returns the measures of a given 0/1 matrix of `cols` columns whose rows come packed 8 cells
// a byte (numpy's packbits along the rows, bitorder "little"), swept without the GIL; the
// result has no threshold (eps None).
py::dict given_plot_call(
    py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast> packed, std::size_t cols,
    std::size_t theiler, std::size_t lmin, std::size_t vmin, int threads) {
  // A row of cols cells needs its byte count rounded up: 10 columns give (10 + 7) / 8 = 2 bytes, 8
  // columns give 1. The number of axes is tested first because shape(1) needs a second axis. The
  // conversion below receives only a pointer and the two sizes, so narrower rows would make it
  // read beyond the array.
  if (packed.ndim() != 2 || static_cast<std::size_t>(packed.shape(1)) != (cols + 7) / 8) {
    throw std::invalid_argument("R must come as rows of packed bytes");
  }
  // Reads the numpy buffer here, where the GIL is held; the worker then sees only the BitMatrix.
  // The c_style flag of the parameter guarantees that the rows lie one after another without gaps.
  const BitMatrix plot =
      bit_matrix_from_bytes(static_cast<std::size_t>(packed.shape(0)), cols, packed.data());
  const RqaMeasures measures = call_interruptible([&](const ProgressCallback& progress) {
    return rqa_of_plot(
        plot,
        {.theiler = theiler, .lmin = lmin, .vmin = vmin, .threads = threads, .progress = progress});
  });
  py::dict result = measures_dict(measures);
  // Set explicitly so that the keys exist as in the other results and callers can read them
  // without a test.
  result["eps"] = py::none();
  result["rate"] = py::none();
  return result;
}

// A plot computed without the GIL into a buffer that the returned array then owns.
struct PlotBuffer {
  std::size_t rows = 0;
  std::size_t columns = 0;
  // Holds rows * columns bytes, one per cell, row after row; the unique_ptr makes the struct
  // move-only, which is why the calls below pass it on with std::move.
  std::unique_ptr<std::uint8_t[]> cells;
};

// Must be called with the GIL held, so the callers do it after call_interruptible has returned.
py::array to_bool_array(PlotBuffer plot) {
  std::uint8_t* cells = plot.cells.release();
  // The capsule takes over the released pointer and frees it with delete[], matching the array
  // form of make_unique used for the cells.
  py::capsule owner(cells, [](void* p) { delete[] static_cast<std::uint8_t*>(p); });
  // Giving owner as the base makes pybind11 wrap the memory instead of copying it, and the array
  // keeps the capsule alive. With no strides given the layout is row by row, so cell (i, j) is
  // byte i * columns + j.
  return py::array(py::dtype("bool"),
                   {static_cast<py::ssize_t>(plot.rows), static_cast<py::ssize_t>(plot.columns)},
                   cells, owner);
}

// Returns the matrix of an .npy or PBM file as rows packed 8 cells a byte (cell j of a row in
// bit j % 8 of byte j / 8, numpy's unpackbits with bitorder "little" undoes it), its columns
// and the format's name; the reader's std::invalid_argument (naming the file) reaches Python as
// ValueError.
py::tuple read_plot_call(const std::string& path) {
  // Runs on the calling thread with the GIL held, so creating the array below needs no further
  // step.
  const PlotFile file = read_plot_file(path);
  const BitMatrix& plot = file.plot;
  const std::size_t row_bytes = (plot.cols + 7) / 8;
  py::array_t<std::uint8_t> packed(
      {static_cast<py::ssize_t>(plot.rows), static_cast<py::ssize_t>(row_bytes)});
  std::uint8_t* out = packed.mutable_data();
  for (std::size_t i = 0; i < plot.rows; ++i) {
    // Rows of the matrix start stride() words apart, while the output rows are only row_bytes
    // apart. The copy therefore goes row by row instead of taking the words as one block.
    const std::uint64_t* words = plot.words.data() + i * plot.stride();
    for (std::size_t b = 0; b < row_bytes; ++b) {
      // Takes byte b of the row out of its 64-bit word, lowest bits first. For b = 10 this is word
      // 10 / 8 = 1 shifted by 8 * 2 = 16 bits, which gives cells 64 + 16 = 80 to 87. Shifting
      // instead of copying memory keeps the result the same on machines of either byte order.
      out[i * row_bytes + b] = static_cast<std::uint8_t>(words[b / 8] >> (8 * (b % 8)));
    }
  }
  return py::make_tuple(packed, plot.cols, format_name(file.format));
}

// Rows come from the vectors of first.a and columns from those of first.b. A null second means a
// plain or cross plot; for a joint plot its spaces must have the same sizes, which the caller
// checks, because the buffer is sized from first alone.
PlotBuffer plot_of(const PlotPair& first, const PlotPair* second, std::size_t max_cells,
                   int threads, const ProgressCallback& progress) {
  // Comes before the allocation, so a plot above max_cells is refused without asking for its
  // memory.
  check_plot_size(first.a->size, first.b->size, max_cells);
  PlotBuffer plot{first.a->size, first.b->size, nullptr};
  // The bytes are left uninitialised to save a pass over a large buffer, so fill_plot has to write
  // every cell.
  plot.cells = std::make_unique_for_overwrite<std::uint8_t[]>(plot.rows * plot.columns);
  fill_plot(first, second, plot.cells.get(), threads, progress);
  return plot;
}

py::tuple plot_call(py::handle x_in, const PhaseSettings& settings, std::size_t max_cells) {
  const Columns x = to_columns(x_in, "x");
  auto [plot, resolved] = call_interruptible([&](const ProgressCallback& progress) {
    const PreparedSpace p = prepare_space(x, settings, x.columns, progress);
    if (const auto neighbours = neighbours_of(p, settings)) {
      // This branch does not go through plot_of, so it needs the same size check before its own
      // allocation.
      check_plot_size(p.space.size, p.space.size, max_cells);
      PlotBuffer dense{p.space.size, p.space.size, nullptr};
      // Unlike in plot_of, make_unique sets all cells to 0 here, so a cell that
      // fill_neighbour_plot leaves alone reads as False.
      dense.cells = std::make_unique<std::uint8_t[]>(dense.rows * dense.columns);
      fill_neighbour_plot(*neighbours, dense.cells.get());
      return std::pair(std::move(dense), p.resolved);
    }
    // The space is paired with itself. The pointers are needed only during plot_of; the buffer it
    // returns does not refer to the space and may outlive p.
    return std::pair(
        plot_of({&p.space, &p.space, p.rule}, nullptr, max_cells, settings.threads, progress),
        p.resolved);
  });
  return py::make_tuple(to_bool_array(std::move(plot)), resolved.eps, resolved.rate);
}

// The array has one row per vector of x and one column per vector of y, so it need not be square;
// the single eps and rate hold for both series.
py::tuple cross_plot_call(py::handle x_in, py::handle y_in, const PhaseSettings& settings,
                          std::size_t max_cells) {
  const auto [x, y] = series_pair(x_in, y_in);
  auto [plot, resolved] = call_interruptible([&](const ProgressCallback& progress) {
    const RequestedCrossPlot p = prepare_cross(x, y, settings, progress);
    return std::pair(plot_of({&p.a, &p.b, p.rule}, nullptr, max_cells, settings.threads, progress),
                     p.resolved);
  });
  return py::make_tuple(to_bool_array(std::move(plot)), resolved.eps, resolved.rate);
}

py::tuple joint_plot_call(py::handle x_in, py::handle y_in, const PhaseSettings& settings,
                          std::size_t max_cells) {
  const auto [x, y] = series_pair(x_in, y_in);
  auto [plot, rx, ry] = call_interruptible([&](const ProgressCallback& progress) {
    const PreparedSpace a = prepare_space(x, settings, x.columns, progress);
    const PreparedSpace b = prepare_space(y, settings, y.columns, progress);
    // The sizes must agree because both plots are combined cell by cell in one buffer that has the
    // size of the first.
    if (a.space.size != b.space.size) {
      throw std::invalid_argument("y: a joint plot needs as many vectors in y as in x");
    }
    // A named variable, since plot_of takes its address; it has to live until that call returns.
    const PlotPair second{&b.space, &b.space, b.rule};
    return std::tuple(
        plot_of({&a.space, &a.space, a.rule}, &second, max_cells, settings.threads, progress),
        a.resolved, b.resolved);
  });
  return py::make_tuple(to_bool_array(std::move(plot)), py::make_tuple(rx.eps, ry.eps),
                        py::make_tuple(rx.rate, ry.rate));
}

// Both branches return a PlotImage, which holds no Python object, so it can be made on the worker
// and turned into an array afterwards.
py::array_t<std::uint8_t> image_call(py::handle x_in, const PhaseSettings& settings,
                                     std::size_t size) {
  const Columns x = to_columns(x_in, "x");
  PlotImage image = call_interruptible([&](const ProgressCallback& progress) {
    const PreparedSpace p = prepare_space(x, settings, x.columns, progress);
    if (const auto plot = neighbours_of(p, settings)) {
      return neighbour_plot_image(*plot, size, settings.threads, progress);
    }
    return plot_image(p.space, p.rule, size, settings.threads, progress);
  });
  return image_array(image);
}

// Returns the grey picture as a height x width uint8 array.
py::array_t<std::uint8_t> image_array(const PlotImage& image) {
  py::array_t<std::uint8_t> array(
      {static_cast<py::ssize_t>(image.height), static_cast<py::ssize_t>(image.pixels)});
  // The number of bytes written follows from grey alone, so grey must not hold more than height *
  // pixels values.
  std::copy(image.grey.begin(), image.grey.end(), array.mutable_data());
  return array;
}

// Returns the n x n distances of x's embedding (the settings' threshold is not read).
py::array_t<double> distance_matrix_call(py::handle x_in, const PhaseSettings& settings,
                                         std::size_t max_cells) {
  const Columns x = to_columns(x_in, "x");
  // The vector of distances carries no shape, so the lambda leaves the side length here. Reading
  // it below is sound because the worker has been joined by then.
  std::size_t n = 0;
  // The progress callback is left unnamed because distance_matrix is not given one: after Ctrl-C
  // the exception is raised only when the whole matrix is done.
  std::vector<double> distances = call_interruptible([&](const ProgressCallback&) {
    const PhaseSpace space = embed_request(x.columns, request_of(settings));
    // Checked before computing because the size grows with the square: 10000 vectors mean 10^8
    // doubles, or 800 MB, and the copy into the numpy array below needs as much again while both
    // exist.
    check_plot_size(space.size, space.size, max_cells);
    n = space.size;
    return distance_matrix(space, space, parse_norm(settings.norm), settings.threads);
  });
  py::array_t<double> array({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(n)});
  std::copy(distances.begin(), distances.end(), array.mutable_data());
  return array;
}

// Returns the grey picture of the distances of x's embedding, as distance_image draws it.
py::array_t<std::uint8_t> distance_image_call(py::handle x_in, const PhaseSettings& settings,
                                              std::size_t size) {
  const Columns x = to_columns(x_in, "x");
  // Embeds directly instead of calling prepare_space, as a picture of distances needs no threshold
  // to be resolved.
  const PlotImage image = call_interruptible([&](const ProgressCallback& progress) {
    const PhaseSpace space = embed_request(x.columns, request_of(settings));
    return distance_image(space, space, parse_norm(settings.norm), size, settings.threads,
                          progress);
  });
  return image_array(image);
}

// Returns the request's parameters as [(name, value), ...] in the order of every result.
py::list parameters_call(const PhaseSettings& settings) {
  py::list list;
  // Each value is a variant, and the visit casts whichever type it holds, so Python receives the
  // matching native object. No series is needed, only the settings.
  for (const NamedParameter& p : request_parameters(request_of(settings))) {
    list.append(
        py::make_tuple(p.name, std::visit([](const auto& v) { return py::cast(v); }, p.value)));
  }
  return list;
}

// Runs on the calling thread and keeps the GIL throughout, unlike the measures above; the samples
// are then copied into an array of their own.
py::array_t<double> generate_call(const std::string& name, long long n,
                                  const std::map<std::string, double>& params, std::uint32_t seed) {
  const std::vector<double> series = generate_named_series(name, n, params, seed);
  py::array_t<double> array(static_cast<py::ssize_t>(series.size()));
  std::copy(series.begin(), series.end(), array.mutable_data());
  return array;
}

// Returns [(name, [(parameter, default), ...]), ...] in the order of the library's table.
py::list generator_defaults() {
  py::list list;
  for (const NamedGenerator& g : named_generators()) {
    py::list defaults;
    for (const GeneratorParameter& p : g.parameters) {
      defaults.append(py::make_tuple(p.name, p.default_value));
    }
    list.append(py::make_tuple(g.name, defaults));
  }
  return list;
}

// A default-constructed RqaMeasures serves only to obtain the field names, and its values are
// ignored. The list thus follows measure_fields in content and order without a second table to
// maintain.
py::list measure_names() {
  py::list names;
  for (const auto& field : measure_fields(RqaMeasures{})) names.append(py::str(field.first));
  return names;
}

}  // namespace
}  // namespace rpcover::python

// Runs once at import. The settings classes are registered before the functions that take them, so
// that the signatures pybind11 writes into the docstrings show the Python class names.
PYBIND11_MODULE(_core, m) {
  using namespace rpcover::python;
  namespace rp = rpcover;
  m.doc() = "The compiled part of rpcover; use the functions of the package rpcover.";
  m.attr("__version__") = RPCOVER_VERSION;
  m.attr("DEFAULT_COVER_SEED") = rp::kDefaultCoverSeed;
  m.attr("MEASURE_NAMES") = measure_names();
  // "std::bad_alloc" alone does not tell the caller what to change.
  py::register_exception_translator([](std::exception_ptr error) {
    // Only std::bad_alloc is caught. Any other exception leaves the translator again, and pybind11
    // then tries the next one, so std::invalid_argument still becomes ValueError. Translators
    // registered later are tried first, which lets this message replace the built-in one.
    try {
      if (error) std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
      PyErr_SetString(PyExc_MemoryError,
                      "not enough memory for this call: use a shorter series, fewer trials or "
                      "inputs, or a smaller plot");
    }
  });

  // Python creates an object with the defaults and then assigns the fields. An assignment checks
  // only the type; the values are judged when a call uses the settings.
  py::class_<PhaseSettings>(m, "PhaseSettings", "Embedding, norm and threshold of one call.")
      .def(py::init<>())
      .def_readwrite("dimension", &PhaseSettings::dimension)
      .def_readwrite("delay", &PhaseSettings::delay)
      .def_readwrite("norm", &PhaseSettings::norm)
      .def_readwrite("threshold_mode", &PhaseSettings::threshold_mode)
      .def_readwrite("threshold_value", &PhaseSettings::threshold_value)
      .def_readwrite("threshold_inner", &PhaseSettings::threshold_inner)
      .def_readwrite("le", &PhaseSettings::le)
      .def_readwrite("theiler", &PhaseSettings::theiler)
      .def_readwrite("normalize", &PhaseSettings::normalize)
      .def_readwrite("threads", &PhaseSettings::threads);

  m.def("rqa", &rqa_call, py::arg("x"), py::arg("settings"), py::arg("lmin"), py::arg("vmin"));
  m.def("windowed_rqa", &windowed_call, py::arg("x"), py::arg("settings"), py::arg("lmin"),
        py::arg("vmin"), py::arg("window"), py::arg("step"));
  m.def("cross_rqa", &cross_call, py::arg("x"), py::arg("y"), py::arg("settings"), py::arg("lmin"),
        py::arg("vmin"));
  m.def("joint_rqa", &joint_call, py::arg("x"), py::arg("y"), py::arg("settings"), py::arg("lmin"),
        py::arg("vmin"));
  m.def("windowed_rate_rqa", &windowed_rate_call, py::arg("x"), py::arg("settings"),
        py::arg("lmin"), py::arg("vmin"), py::arg("window"), py::arg("step"));
  m.def("windowed_cross_rqa", &windowed_cross_call, py::arg("x"), py::arg("y"), py::arg("settings"),
        py::arg("lmin"), py::arg("vmin"), py::arg("window"), py::arg("step"));
  m.def("windowed_joint_rqa", &windowed_joint_call, py::arg("x"), py::arg("y"), py::arg("settings"),
        py::arg("lmin"), py::arg("vmin"), py::arg("window"), py::arg("step"));
  // The argument y has no default and must be passed, but it may be None, which selects the
  // network of x alone.
  m.def("network", &network_call, py::arg("x"), py::arg("y"), py::arg("settings"),
        py::arg("betweenness"));
  m.def("cover", &cover_call, py::arg("x"), py::arg("settings"), py::arg("inputs"),
        py::arg("trials"), py::arg("seed"), py::arg("exclude_target"), py::arg("details"));
  m.def("rqa_of_plot", &given_plot_call, py::arg("packed"), py::arg("cols"), py::arg("theiler"),
        py::arg("lmin"), py::arg("vmin"), py::arg("threads"));
  m.def("read_plot", &read_plot_call, py::arg("path"));
  m.def("recurrence_plot", &plot_call, py::arg("x"), py::arg("settings"), py::arg("max_cells"));
  m.def("cross_recurrence_plot", &cross_plot_call, py::arg("x"), py::arg("y"), py::arg("settings"),
        py::arg("max_cells"));
  m.def("joint_recurrence_plot", &joint_plot_call, py::arg("x"), py::arg("y"), py::arg("settings"),
        py::arg("max_cells"));
  m.def("plot_image", &image_call, py::arg("x"), py::arg("settings"), py::arg("size"));
  m.def("plot_parameters", &parameters_call, py::arg("settings"));
  m.def("distance_matrix", &distance_matrix_call, py::arg("x"), py::arg("settings"),
        py::arg("max_cells"));
  m.def("distance_image", &distance_image_call, py::arg("x"), py::arg("settings"), py::arg("size"));
  m.def(
      "only_threshold",
      [](bool eps, bool eps_std, bool rate, bool eps_max, bool eps_mean, bool neighbours,
         bool local_rate, const std::string& names, bool corridor) {
        // The seven flags fill the struct by position and are all bool, so a changed order here or
        // in GivenThresholds would compile and choose the wrong mode. The corridor flag is set by
        // name, and its default of false below lets callers leave it out.
        rp::GivenThresholds given{eps, eps_std, rate, eps_max, eps_mean, neighbours, local_rate};
        given.corridor = corridor;
        return std::string(rp::threshold_mode_name(rp::only_threshold(given, names)));
      },
      py::arg("eps"), py::arg("eps_std"), py::arg("rate"), py::arg("eps_max"), py::arg("eps_mean"),
      py::arg("neighbours"), py::arg("local_rate"), py::arg("names"), py::arg("corridor") = false);
  m.def("corridor_problem", &rp::corridor_problem, py::arg("inner"), py::arg("outer"));
  m.def(
      "threshold_value_problem",
      [](const std::string& mode, double value, const std::string& written) {
        // The mode arrives as its name and is turned into the library's value first, so Python
        // needs no enum of its own.
        return rp::threshold_value_problem(rp::threshold_mode_named(mode), value, written);
      },
      py::arg("mode"), py::arg("value"), py::arg("written"));
  // These two add their functions to the same module object, so they share the PhaseSettings class
  // registered above and need no binding of their own for it.
  add_surrogate_functions(m);
  add_missing_functions(m);
  // Used like PhaseSettings: default values first, then fields assigned from Python. The norm is
  // not among them and goes to estimate_dimension as a separate argument.
  py::class_<rp::DimensionOptions>(m, "DimensionOptions", "Options of the dimension estimates.")
      .def(py::init<>())
      .def_readwrite("delay", &rp::DimensionOptions::delay)
      .def_readwrite("max_dimension", &rp::DimensionOptions::max_dimension)
      .def_readwrite("theiler", &rp::DimensionOptions::theiler)
      .def_readwrite("r_tol", &rp::DimensionOptions::r_tol)
      .def_readwrite("a_tol", &rp::DimensionOptions::a_tol)
      .def_readwrite("fnn_threshold", &rp::DimensionOptions::fnn_threshold)
      .def_readwrite("cao_tolerance", &rp::DimensionOptions::cao_tolerance)
      .def_readwrite("threads", &rp::DimensionOptions::threads);
  m.def("estimate_delay", &delay_call, py::arg("x"), py::arg("max_delay"), py::arg("bins"));
  m.def("estimate_dimension", &dimension_call, py::arg("x"), py::arg("options"), py::arg("norm"));
  m.def("generators", &generator_defaults);
  m.def("generate", &generate_call, py::arg("name"), py::arg("n"), py::arg("params"),
        py::arg("seed"));
}
