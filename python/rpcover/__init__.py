"""rpcover: recurrence quantification and the logic-cover error of time series, on numpy arrays.

The functions take a series as a 1-D array, or several series of equal length as a 2-D array
with one column per variable (any real dtype, any memory layout; the input is converted once to
float64 columns). A pandas DataFrame gives its numeric columns; any other column (a date, text)
is left out with a warning naming it. Their keyword arguments are the options of the ``rpcover`` command, with the
same names (``eps_std`` for ``--eps-std``) and defaults; the results use the names of its JSON.

Conventions shared by every function:

* Delay embedding: vector i is (x_i, x_{i+delay}, ..., x_{i+(dimension-1)delay}); several columns
  are embedded alike and joined per vector. N samples give N - (dimension-1)*delay vectors.
* Recurrence: vectors i and j are recurrent when their distance in the chosen norm
  ("euclidean", "maximum", "manhattan") is *strictly* below eps, d < eps; ``le=True`` makes it
  d <= eps. The Euclidean norm compares the squared distance with eps**2, bit for bit.
* Threshold: exactly one of ``eps`` (fixed), ``eps_std`` (a factor of the input's standard
  deviation), ``rate`` (the eps whose plot, outside the Theiler window, has the recurrence
  rate nearest to the rate asked; the rate achieved is reported), ``eps_max`` or ``eps_mean``
  (a fraction of the largest or mean distance outside the Theiler window; rqa, cover and
  recurrence_plot), ``neighbours`` / ``local_rate`` (a fixed amount of K nearest
  neighbours a column, an asymmetric plot; rqa, cover and recurrence_plot), or
  ``corridor=(a, b)`` (a <= d < b; rqa, cover and recurrence_plot).
  ``normalize=True`` z-scores each column first.
* The heavy calls run on the library's threads (``threads=0``: all cores) without holding the
  GIL, and stop with KeyboardInterrupt at Ctrl-C.
* Bad arguments raise TypeError (a wrong type) or ValueError (a bad value) naming the argument.

Functions: rqa, cross_rqa, joint_rqa, rqa_of_plot, read_plot, network, cover, recurrence_plot,
cross_recurrence_plot, joint_recurrence_plot, plot_image, distance_matrix, distance_image,
generate, surrogate, and
estimate_delay, estimate_dimension to choose the embedding. With ``surrogates=K``, rqa and
cover return the test of significance of their measures against K surrogates instead.
"""

import math
import os

import numpy as np

from . import _arguments as _args
from . import _core
from ._results import (MEASURES, CoverResult, DelayResult, DimensionResult, Histograms,
                       MeasureTest, NetworkResult, NodeMeasures, RqaResult,
                       SignificanceResult, WindowedRqaResult)

__version__ = _core.__version__

#: The seed of every cover estimate unless told otherwise (the command's default).
DEFAULT_COVER_SEED = _core.DEFAULT_COVER_SEED

#: The seed surrogates are drawn from unless told otherwise (the command's default).
DEFAULT_SURROGATE_SEED = _core.DEFAULT_SURROGATE_SEED

#: The surrogate methods of surrogate() and of surrogate_method=.
SURROGATE_METHODS = ("shuffle", "block", "fourier", "aaft", "iaaft", "twin")

#: The most cells a recurrence_plot (and the cross and joint plots) returns by default: a
#: plot of 20000 x 20000 vectors, 400 MB of numpy bools. Pass max_cells to go beyond it.
MAX_PLOT_CELLS = 400_000_000

#: The most cells distance_matrix returns by default: 5000 x 5000 vectors, 200 MB of float64.
MAX_DISTANCE_CELLS = 25_000_000

__all__ = [
    "rqa", "cross_rqa", "joint_rqa", "rqa_of_plot", "read_plot", "network", "cover", "recurrence_plot",
    "cross_recurrence_plot", "joint_recurrence_plot", "plot_image", "distance_matrix",
    "distance_image", "MAX_DISTANCE_CELLS", "generate", "generators",
    "estimate_delay", "estimate_dimension", "RqaResult", "WindowedRqaResult", "NetworkResult",
    "NodeMeasures", "CoverResult", "DelayResult", "DimensionResult", "Histograms", "MEASURES",
    "NETWORK_MEASURES", "DEFAULT_COVER_SEED", "MAX_PLOT_CELLS", "__version__",
    "surrogate", "SignificanceResult", "MeasureTest", "DEFAULT_SURROGATE_SEED", "SURROGATE_METHODS",
]


def _surrogate_settings(method, seed, block, iterations, tolerance):
    settings = _core.SurrogateSettings()
    settings.method = _args.text("method", method)
    if settings.method not in SURROGATE_METHODS:
        raise ValueError(f"method must be one of {', '.join(SURROGATE_METHODS)}, "
                         f"not {settings.method!r}")
    settings.seed = _args.integer("seed", seed, 0, 2**64 - 1)
    if (block is None) != (settings.method != "block"):
        raise ValueError("block: give it for method='block' and only there")
    settings.block = 0 if block is None else _args.count("block", block, 1)
    settings.iterations = _args.integer("iterations", iterations, 0)
    settings.tolerance = _args.real("tolerance", tolerance)
    return settings


def _significance(x, phase, lmin, vmin, cover, surrogates, surrogate_method, surrogate_seed,
                  surrogate_block, parameters):
    settings = _surrogate_settings(surrogate_method, surrogate_seed, surrogate_block, 100, 0.0)
    count = _args.count("surrogates", surrogates, 1)
    raw = _core.significance(_args.series("x", x), phase, lmin, vmin, cover, settings, count)
    parameters = dict(parameters, surrogates=count, surrogate_method=settings.method,
                      surrogate_seed=settings.seed, threshold_policy=raw["threshold_policy"])
    if surrogate_block is not None:
        parameters["surrogate_block"] = settings.block
    return SignificanceResult(raw, parameters)


def surrogate(x, method="fourier", *, n=None, seed=DEFAULT_SURROGATE_SEED, block=None,
              iterations=100, tolerance=0.0, dimension=3, delay=1, norm="euclidean", eps=None,
              eps_std=None, rate=None, le=False, theiler=1, threads=0):
    """Returns surrogate series of the 1-D series x: an array of x's length for n=None, else
    an n x N array, row k being surrogate k (the same row for any n and any threads).

    method: "shuffle" (the values in random order), "block" (blocks of `block` values in random
        order, the last block keeping the rest), "fourier" (the Fourier amplitudes kept, the
        phases uniform), "aaft" (the values of x on a phase-randomised Gaussian copy), "iaaft"
        (amplitudes and values matched in turn, at most `iterations` times or until the relative
        spectral error is at most `tolerance`), "twin" (a trajectory jumping between the twins
        of the recurrence plot of dimension, delay, norm, le, theiler and one of eps, eps_std,
        rate; default rate=0.05).
    seed: surrogate k draws from a stream of this seed (DEFAULT_SURROGATE_SEED).
    A constant x has no spectrum for iaaft; bad values raise ValueError naming the argument.
    """
    settings = _surrogate_settings(method, seed, block, iterations, tolerance)
    if eps is None and eps_std is None and rate is None:
        rate = 0.05
    twin = _args.settings(dimension=dimension, delay=delay, norm=norm, eps=eps,
                          eps_std=eps_std, rate=rate, le=le, theiler=theiler, threads=threads)
    count = 1 if n is None else _args.count("n", n, 1)
    out = _core.surrogate(_args.series("x", x), settings, count, twin)
    return out[0] if n is None else out


def _rate_or_none(mode, rate):
    return rate if mode == "rate" else None


def _threshold_fields(n, phase, eps, rate, raw=None):
    """The first fields of every result: n, eps and, where a rate was asked, the rate achieved
    (the command's threshold_fields); n and the neighbours for a plot of fixed neighbours."""
    if _args.neighbour_mode(phase):
        return {"n": n, "neighbours": raw["neighbours"]}
    fields = {"n": n, "eps": eps}
    if phase.threshold_mode == "rate":
        fields["rate"] = rate
    return fields


def _measures_result(fields, raw, parameters):
    for name in MEASURES:
        fields[name] = raw[name]
    fields["recurrent"] = raw["recurrent"]
    fields["cells"] = raw["cells"]
    fields["diagonal_rates"] = raw["diagonal_rates"]
    return RqaResult(fields, raw["histograms"], parameters)


def _rqa_result(raw, phase, parameters):
    fields = _threshold_fields(raw["n"], phase, raw["eps"], raw["rate"], raw)
    if "excluded_vectors" in raw:
        fields["excluded_vectors"] = raw["excluded_vectors"]
    return _measures_result(fields, raw, parameters)


def _lines(lmin, vmin):
    return _args.count("lmin", lmin, 1), _args.count("vmin", vmin, 1)


def rqa(x, *, dimension=1, delay=1, norm="euclidean", eps=None, eps_std=None, rate=None,
        le=False, theiler=1, lmin=2, vmin=2, window=None, step=None, window_rate=False,
        threads=0, eps_max=None, eps_mean=None, normalize=False, surrogates=None,
        surrogate_method="fourier", surrogate_seed=DEFAULT_SURROGATE_SEED,
        surrogate_block=None, neighbours=None, local_rate=None, missing="reject",
        corridor=None):
    """Returns the recurrence quantification of the series x.

    x: a 1-D array (one series) or a 2-D array (one column per variable).
    dimension, delay: the delay embedding (>= 1 each).
    norm: "euclidean" (default; also "l2"), "maximum" ("chebyshev", "supremum", "max") or
        "manhattan" ("taxicab", "cityblock", "l1").
    eps, eps_std, rate, eps_max, eps_mean: the threshold, exactly one of them: a fixed eps > 0,
        a factor > 0 of the standard deviation of x, a recurrence rate in (0, 1], or a fraction
        > 0 of the largest or of the mean distance of the plot's cells outside the Theiler
        window (every cell counted, in one distance pass). Distances are computed in
        floating point, so with ``rate`` on quantized data pairs at one true distance can fall
        on both sides of eps, and converting units (mV to uV) can change the achieved rate
        slightly.
    neighbours, local_rate: or, instead of eps, a fixed amount of neighbours: every column j
        of the plot holds the K vectors nearest v_j in the norm, among those outside the
        Theiler window (v_j itself counts only at theiler=0), ties to the lower index; K is
        neighbours (a whole number, 1 <= K < n) or round(local_rate * n), halves away from
        zero, for local_rate in (0, 1). The plot is not symmetric: its lines are counted on
        the whole plot, and the result gives "neighbours" (K) in place of eps. Not with window.
    corridor: instead of those, a pair (a, b), 0 <= a < b: a cell is recurrent when
        a <= d < b (with le=True, a < d <= b): recurrent at eps = b and not at eps = a, each
        edge compared as a plain eps is. For a > 0 the main diagonal (distance 0) is not
        recurrent. The result's eps is b; its parameters hold eps_in = a.
    normalize: z-score each column of x (less its mean, over its population standard
        deviation) before embedding; eps_std then reads the z-scores.
    le: count d <= eps as recurrent (default: strictly d < eps).
    theiler: the Theiler window w >= 0: every cell with |i - j| < w is left out of every
        measure (w = 1, the default, leaves out just the main diagonal; w = 0 keeps it).
    lmin, vmin: the shortest diagonal and vertical lines (>= 1, default 2) counted by DET, L,
        ENTR and by LAM, TT, VENTR.
    window, step: measure every window of `window` consecutive vectors, the first at vector 0
        and each next one `step` further (default: step = window); returns a
        WindowedRqaResult. The threshold is resolved once, on the whole series, unless
        window_rate=True (with rate and window): the rate is then resolved in each window's own
        plot, and ``eps`` and ``rate`` are columns of the table, one entry a window.
    threads: worker threads (0: all cores); the result is the same for any number.
    missing: "reject" (default: a NaN in x raises ValueError) or "exclude": a NaN sample is
        missing, and every vector that reads one (vector j reads x[j + k * delay], k <
        dimension, in every column) is left out of every cell: never recurrent and in no
        denominator (RR, the diagonal rates and TREND count the cells of two kept vectors).
        Diagonal and vertical lines break at its cells; in a kept column its rows bound white
        lines as the Theiler window's cells do. A rate is searched over the kept cells, eps_std
        is a factor of the deviation of the present samples (normalize z-scores over them too),
        eps_max and eps_mean scale the kept cells' distances. The result adds excluded_vectors
        (a column with window) and its parameters missing and missing_samples. Not with
        surrogates; infinite samples are still refused.

    Returns an RqaResult, a mapping (and attributes) of the measures under the names of the
    command's JSON:

    * RR = recurrent cells / cells outside the Theiler window.
    * Diagonal lines: maximal runs of recurrent cells along each diagonal j - i = k, |k| >= w,
      both triangles, at their full length up to the border; histogram P(l).
      DET = sum_{l>=lmin} l P(l) / recurrent cells; L = mean length of the lines >= lmin;
      Lmax = the longest line; DIV = 1 / Lmax; ENTR = -sum p(l) ln p(l) over l >= lmin.
    * Vertical lines: maximal runs in each column, split where a column crosses the Theiler
      window; histogram P(v). LAM, TT (mean of the lines >= vmin), Vmax, VENTR as above.
    * Recurrence times: runs of non-recurrent cells in a column (the Theiler window's cells,
      |i - j| < w, counted as recurrent: just the main diagonal at w = 1, none at w = 0) with
      a recurrent cell at both ends; runs touching the border do not count.
      MRT = their mean length, Wmax = the longest, WENTR their entropy (natural log),
      W_div = 1 / Wmax, NMPRT = the count of the most frequent length (0 without a line).
    * RATIO = DET / RR.
    * diagonal_rates: the tau-recurrence rate, a float array: entry k = 0 .. N - 1 is the
      recurrence rate of the diagonals j - i = +-k (NaN inside the Theiler window).
    * TREND: the least-squares slope of diagonal_rates[k] against k (per diagonal) over
      k = theiler .. N - 1, leaving out the farthest tenth of those diagonals.
    * A measure whose denominator is 0 (no recurrent cell, no line) is NaN.
    * histograms: the diagonal, vertical and white-line histograms as numpy arrays.

    surrogates: K >= 1 returns, instead, a SignificanceResult: each measure on the 1-D series x
        against the same measure on K surrogates of surrogate_method (see surrogate(); the
        twin plot is this call's plot; surrogate_block for "block"), drawn from
        surrogate_seed. A fixed eps stays fixed on every surrogate; a rate or eps_std is
        resolved again on each one (the result's threshold_policy says which). Not with
        window.

    Example::

        >>> x = [0, 0.1, 0.2, 1, 2, 2.1, 2.15, 1.05, 0, 0.05, 0.1, 1.1, 2, 2.05]
        >>> r = rpcover.rqa(x, eps=0.25)
        >>> round(r.RR, 6), round(r["DET"], 6), r.Lmax
        (0.307692, 0.642857, 6)
    """
    phase = _args.settings(dimension=dimension, delay=delay, norm=norm, eps=eps,
                           eps_std=eps_std, rate=rate, le=le, theiler=theiler, threads=threads,
                           eps_max=eps_max, eps_mean=eps_mean, normalize=normalize,
                           neighbours=neighbours, local_rate=local_rate, corridor=corridor)
    lmin, vmin = _lines(lmin, vmin)
    if window is not None and _args.neighbour_mode(phase):
        raise ValueError("neighbours, local_rate: a fixed amount of neighbours is for the "
                         "whole plot, not with window")
    excluding = _missing_mode(missing)
    if excluding and _args.neighbour_mode(phase):
        raise ValueError('missing: "exclude" is not available with neighbours or local_rate (the '
                         'neighbours would be searched among the vectors it leaves out)')
    if surrogates is not None:
        if excluding:
            raise ValueError('missing: "exclude" is not available with surrogates (surrogates '
                             'of a series with gaps are not defined)')
        if window is not None:
            raise ValueError("surrogates: a test of significance is of the whole plot, "
                             "not with window")
        no_cover = _core.CoverOptions()
        no_cover.trials = 0
        return _significance(x, phase, lmin, vmin, no_cover, surrogates, surrogate_method,
                             surrogate_seed, surrogate_block,
                             _args.parameters(phase, lmin=lmin, vmin=vmin))
    if window is None:
        if step is not None:
            raise ValueError("step needs window")
        if window_rate is not False:
            raise ValueError("window_rate needs window")
        if excluding:
            raw = _core.rqa_excluding(_args.series("x", x), phase, lmin, vmin)
            return _rqa_result(raw, phase, _gap_parameters(raw, phase, lmin=lmin, vmin=vmin))
        raw = _core.rqa(_args.series("x", x), phase, lmin, vmin)
        return _rqa_result(raw, phase, _args.parameters(phase, lmin=lmin, vmin=vmin))
    window, step = _window_step(window, step)
    suffix = "_excluding" if excluding else ""
    if _args.flag("window_rate", window_rate):
        if rate is None:
            raise ValueError("window_rate needs rate")
        raw = getattr(_core, "windowed_rate_rqa" + suffix)(_args.series("x", x), phase, lmin,
                                                           vmin, window, step)
        return _windowed_result(raw, phase, _gap_parameters(raw, phase, lmin=lmin, vmin=vmin,
                                                            window=window, step=step,
                                                            window_rate=True))
    raw = getattr(_core, "windowed_rqa" + suffix)(_args.series("x", x), phase, lmin, vmin,
                                                  window, step)
    return _windowed_result(raw, phase, _gap_parameters(raw, phase, lmin=lmin, vmin=vmin,
                                                        window=window, step=step))


def _missing_mode(missing):
    """Returns whether missing samples are to be excluded ("exclude") rather than refused."""
    if missing not in ("reject", "exclude"):
        raise ValueError(f'missing: {missing!r} is not "reject" or "exclude"')
    return missing == "exclude"


def _gap_parameters(raw, phase, **extra):
    """The parameters of a call, with missing and missing_samples where gaps were excluded."""
    described = _args.parameters(phase, **extra)
    if "missing_samples" in raw:
        described["missing"] = "exclude"
        described["missing_samples"] = raw["missing_samples"]
    return described


def _window_step(window, step):
    window = _args.count("window", window)
    return window, window if step is None else _args.count("step", step)


def _windowed_result(raw, phase, parameters):
    """The table of windows; a rate resolved in every window (arrays of eps and rate) becomes
    two columns after n."""
    eps_used, rate_achieved = raw.pop("eps"), raw.pop("rate")
    fields = {"start": raw["start"], "n": raw["n"]}
    if hasattr(eps_used, "shape"):
        fields["eps"], fields["rate"] = eps_used, rate_achieved
    if "excluded_vectors" in raw:
        fields["excluded_vectors"] = raw["excluded_vectors"]
    fields.update((name, raw[name]) for name in MEASURES)
    fields["recurrent"] = raw["recurrent"]
    fields["cells"] = raw["cells"]
    return WindowedRqaResult(fields, eps_used, _rate_or_none(phase.threshold_mode,
                                                             rate_achieved), parameters)


def _refuse_missing(missing, kind):
    """Raises ValueError for missing="exclude" on a plot of two series (kind), which has no
    vectors of one series' plot to leave out, and for a value that is not a missing mode."""
    if _missing_mode(missing):
        raise ValueError(f'missing: "exclude" is not available with {kind} plots (it leaves out '
                         "the vectors of one series' plot); a NaN in x or y is refused")


def _plot_rqa(kind, x, y, phase, lmin, vmin, window, step):
    """The measures of the cross or joint plot (kind), of the whole plot or of its windows."""
    x, y = _args.series("x", x), _args.series("y", y)
    lmin, vmin = _lines(lmin, vmin)
    if window is None:
        if step is not None:
            raise ValueError("step needs window")
        raw = getattr(_core, kind + "_rqa")(x, y, phase, lmin, vmin)
        return _rqa_result(raw, phase, _args.parameters(phase, lmin=lmin, vmin=vmin, plot=kind))
    window, step = _window_step(window, step)
    raw = getattr(_core, "windowed_" + kind + "_rqa")(x, y, phase, lmin, vmin, window, step)
    return _windowed_result(raw, phase, _args.parameters(phase, lmin=lmin, vmin=vmin, plot=kind,
                                                         window=window, step=step))


def cross_rqa(x, y, *, dimension=1, delay=1, norm="euclidean", eps=None, eps_std=None,
              rate=None, le=False, theiler=0, lmin=2, vmin=2, window=None, step=None, threads=0,
              missing="reject"):
    """Returns the measures of the cross recurrence plot of x and y.

    Cell (i, j) compares vector i of x with vector j of y (both embedded alike; they may differ
    in length but not in their number of columns). All diagonals count: the Theiler window
    defaults to 0 here. eps_std is a factor of the standard deviation of x and y together; rate
    is searched over the cells of the cross plot outside the Theiler window, each counted once.
    window, step: windows pair vectors [start, start + window) of x with the same vectors of
    y, over the length of the shorter series; the threshold is resolved once, on the whole
    plot. Otherwise as rqa(); the measures follow the same definitions, with "recurrent"
    meaning close to a vector of the other series. missing: only "reject" (a NaN in x or y
    raises ValueError); "exclude" raises ValueError, as ``rpcover rqa --cross`` refuses it.
    """
    phase = _args.settings(dimension=dimension, delay=delay, norm=norm, eps=eps,
                           eps_std=eps_std, rate=rate, le=le, theiler=theiler, threads=threads)
    _refuse_missing(missing, "cross")
    return _plot_rqa("cross", x, y, phase, lmin, vmin, window, step)


def joint_rqa(x, y, *, dimension=1, delay=1, norm="euclidean", eps=None, eps_std=None,
              rate=None, le=False, theiler=1, lmin=2, vmin=2, window=None, step=None, threads=0,
              missing="reject"):
    """Returns the measures of the joint recurrence plot of x and y: the AND of the recurrence
    plot of x and that of y (the same number of vectors each).

    Both are embedded and compared alike; eps_std and rate are resolved for each series on its
    own, so ``eps`` (and ``rate``) of the result are pairs (x's, y's). window and step as in
    rqa() (the thresholds resolved once, on the whole series). missing: as in cross_rqa().
    Otherwise as rqa().
    """
    phase = _args.settings(dimension=dimension, delay=delay, norm=norm, eps=eps,
                           eps_std=eps_std, rate=rate, le=le, theiler=theiler, threads=threads)
    _refuse_missing(missing, "joint")
    return _plot_rqa("joint", x, y, phase, lmin, vmin, window, step)


def rqa_of_plot(R, *, theiler=1, lmin=2, vmin=2, threads=0):
    """Returns the recurrence quantification of a plot made elsewhere, as an RqaResult.

    R: a square 2-D numpy array, bool or integer of 0 and 1 only (cell [i, j] recurrent when
        true). It is read as an auto plot: not square raises ValueError.
    theiler, lmin, vmin, threads: as in rqa().
    The lines are counted on the whole plot, both triangles, so an asymmetric plot is measured
    where its lines are; the plot of recurrence_plot(x, ...) gives rqa(x, ...)'s measures. No
    threshold belongs to a given plot: ``eps`` is None.
    """
    R = np.asarray(R)
    if R.ndim != 2:
        raise ValueError(f"R must be a 2-D array, not {R.ndim}-D")
    if R.shape[0] != R.shape[1]:
        raise ValueError(f"R must be square for an auto plot, not {R.shape[0]} x {R.shape[1]}")
    if R.dtype != np.bool_:
        if not np.issubdtype(R.dtype, np.integer):
            raise TypeError(f"R must hold bool or 0/1 integers, not {R.dtype}")
        if R.size and (R.min() < 0 or R.max() > 1):
            raise ValueError("R must hold only 0 and 1")
    theiler = _args.count("theiler", theiler)
    lmin, vmin = _lines(lmin, vmin)
    threads = _args.integer("threads", threads, 0, _args._MAX_THREADS)
    # Packed 8 cells a byte here, so the library gets an eighth of the matrix.
    packed = np.packbits(R if R.dtype == np.bool_ else R != 0, axis=1, bitorder="little")
    raw = _core.rqa_of_plot(packed, R.shape[1], theiler, lmin, vmin, threads)
    parameters = {"plot": "given", "theiler": theiler, "lmin": lmin, "vmin": vmin}
    return _measures_result({"n": raw["n"], "eps": None}, raw, parameters)


def read_plot(path):
    """Returns the boolean matrix of a file as a 2-D numpy bool array, read as ``rpcover
    rqa-plot`` reads it (so that rqa_of_plot(read_plot(path)) gives its measures).

    path: an .npy file (format 1.0, 2.0 or 3.0; 2-D, bool or integers that are all 0 or 1, C
        or Fortran order, either byte order) or a PBM bitmap (P1 or P4: row i is the i-th line
        of pixels from the top, black recurrent), told apart by its first bytes.
    A file that cannot be read or is malformed (an object array, a shape that is not 2-D,
    truncated data, an element other than 0 or 1) raises ValueError with one line naming it.
    """
    packed, cols, _ = _core.read_plot(os.fspath(path))
    return np.unpackbits(packed, axis=1, count=cols, bitorder="little").view(np.bool_)
#: The global measures of a network result, in the order of its JSON (after n, eps, rate).
NETWORK_MEASURES = ("edges", "edge_density", "transitivity", "clustering", "average_path_length",
                    "diameter", "connected_pairs", "components", "largest_component",
                    "assortativity")


def network(x, y=None, *, dimension=1, delay=1, norm="euclidean", eps=None, eps_std=None,
            rate=None, le=False, theiler=1, betweenness=False, threads=0):
    """Returns the measures of the recurrence network of x: the recurrence plot read as the
    adjacency matrix of an undirected graph, vectors as nodes, recurrent pairs with
    |i - j| >= theiler as edges (no loops, so theiler must be 1 or more).

    With y (as many vectors as x), the network of the joint plot of x and y: an edge where both
    are recurrent, eps_std and rate resolved for each series on its own (eps and rate are then
    pairs, x's and y's), as joint_rqa() does. The embedding, norm, threshold, le and threads
    are as in rqa(). betweenness: also compute every node's betweenness (exact; costs most).

    The plot is held as bit rows, n * ceil(n / 64) words (50 MB at n = 20000); a larger one
    raises ValueError. Conventions (networkx's): transitivity = 3 triangles / connected
    triples (0 without a triple); clustering is the mean of the local coefficients over all n
    nodes, a node of degree < 2 counting 0; average_path_length and diameter are over the
    connected pairs only (unreachable pairs are left out; NaN and 0 without a connected
    pair); closeness is (r - 1) / (sum of the distances to the r - 1 nodes reached) times
    (r - 1) / (n - 1), 0 for an isolated node; betweenness is normalised over the
    (n - 1)(n - 2) / 2 pairs of other nodes; assortativity is the Pearson correlation of the
    degrees at the ends of the edges (NaN without edges or with one degree at every end).

    Returns a NetworkResult: n, eps (and rate), edges, edge_density, transitivity,
    clustering, average_path_length, diameter, connected_pairs, components,
    largest_component, assortativity; ``nodes``: degree, local_rate, clustering, closeness
    (and betweenness) as numpy arrays in vector order.

    Example::

        >>> r = rpcover.network([0, 0.1, 0.2, 1, 2, 2.1, 2.15, 1.05], eps=0.25)
        >>> r.edges, r.components, round(r.transitivity, 6), r.nodes.degree.tolist()
        (7, 3, 1.0, [2, 2, 2, 1, 2, 2, 2, 1])
    """
    phase = _args.settings(dimension=dimension, delay=delay, norm=norm, eps=eps,
                           eps_std=eps_std, rate=rate, le=le, theiler=theiler, threads=threads)
    betweenness = _args.flag("betweenness", betweenness)
    raw = _core.network(_args.series("x", x), None if y is None else _args.series("y", y), phase, betweenness)
    fields = _threshold_fields(raw["n"], phase, raw["eps"], raw["rate"], raw)
    fields.update((name, raw[name]) for name in NETWORK_MEASURES)
    extra = {"betweenness": betweenness}
    if y is not None:
        extra["plot"] = "joint"
    return NetworkResult(fields, raw["nodes"], _args.parameters(phase, **extra))


def cover(x, *, inputs=30, trials=400, seed=DEFAULT_COVER_SEED, exclude_target=False,
          details=False, dimension=1, delay=1, norm="euclidean", eps=None, eps_std=None,
          rate=None, le=False, theiler=1, threads=0, eps_max=None, eps_mean=None,
          normalize=False, surrogates=None, surrogate_method="fourier",
          surrogate_seed=DEFAULT_SURROGATE_SEED, surrogate_block=None, neighbours=None,
          local_rate=None, corridor=None):
    """Returns the logic-cover error of the recurrence plot of x, estimated over random trials.

    Each trial draws `inputs` input columns of the plot (the first k of a shuffle of all
    column indices) and a target column (uniform on columns 1 ... n-1, which may be among the
    inputs; with exclude_target=True drawn from the columns that are not inputs), and counts
    the rows where the cover of the target by the inputs' product terms differs from the
    target. The columns are computed from the phase space when needed: no n x n plot is ever
    formed. The draws come from an engine seeded with `seed`, so a result is reproduced by its
    seed, for any number of threads.

    inputs: k >= 0 input columns per trial (30); trials: T >= 1 (400); details: keep every
    trial's inputs, target and error count. The embedding, norm, threshold (neighbours,
    local_rate and corridor too), le and normalize are as in rqa(); theiler only matters for a
    rate, eps_max or eps_mean (the cells it leaves out of them) and for neighbours and
    local_rate (the neighbours are searched outside it, so its cells are never recurrent).

    surrogates: K >= 1 returns, instead, a SignificanceResult of the measure
    "mean_error_over_n" against K surrogates, as in rqa() (the same trial draws on every
    series; details are not kept).

    Returns a CoverResult: n, eps (and rate where one was asked), mean_error,
    mean_error_over_n, standard_error, trials, inputs, seed; details; parameters (with
    exclude_target).
    """
    phase = _args.settings(dimension=dimension, delay=delay, norm=norm, eps=eps,
                           eps_std=eps_std, rate=rate, le=le, theiler=theiler, threads=threads,
                           eps_max=eps_max, eps_mean=eps_mean, normalize=normalize,
                           neighbours=neighbours, local_rate=local_rate, corridor=corridor)
    inputs = _args.integer("inputs", inputs)
    trials = _args.integer("trials", trials)
    seed = _args.integer("seed", seed, 0, 2**64 - 1)
    exclude_target = _args.flag("exclude_target", exclude_target)
    details = _args.flag("details", details)
    if surrogates is not None:
        trial_options = _core.CoverOptions()
        trial_options.inputs, trial_options.trials = inputs, trials
        trial_options.seed, trial_options.exclude_target = seed, exclude_target
        return _significance(x, phase, 2, 2, trial_options, surrogates, surrogate_method,
                             surrogate_seed, surrogate_block,
                             _args.parameters(phase, exclude_target=exclude_target))
    raw = _core.cover(_args.series("x", x), phase, inputs, trials, seed, exclude_target, details)
    fields = _threshold_fields(raw["n"], phase, raw["eps"], raw["rate"], raw)
    for name in ("mean_error", "mean_error_over_n", "standard_error", "trials", "inputs",
                 "seed"):
        fields[name] = raw[name]
    return CoverResult(fields, raw.get("details") if details else None,
                       _args.parameters(phase, exclude_target=exclude_target))


def _plot_settings(dimension, delay, norm, eps, eps_std, rate, le, theiler, threads,
                   max_cells, **scaled):
    phase = _args.settings(dimension=dimension, delay=delay, norm=norm, eps=eps,
                           eps_std=eps_std, rate=rate, le=le, theiler=theiler, threads=threads,
                           **scaled)
    return phase, _args.count("max_cells", max_cells)


def recurrence_plot(x, *, dimension=1, delay=1, norm="euclidean", eps=None, eps_std=None,
                    rate=None, le=False, theiler=1, threads=0, max_cells=MAX_PLOT_CELLS,
                    eps_max=None, eps_mean=None, normalize=False, neighbours=None,
                    local_rate=None, corridor=None):
    """Returns the recurrence plot of x as an n x n numpy bool array: cell [i, j] is True when
    vectors i and j are recurrent (the main diagonal included; no cell is left out here, the
    Theiler window only shapes ``rate=``, ``eps_max=`` and ``eps_mean=``). With
    ``neighbours=`` or ``local_rate=`` (see rqa()) cell [i, j] is True when i is among the K
    neighbours of column j, so every column holds K True cells and none inside the Theiler
    window.

    The embedding, norm, threshold (corridor included), le and normalize are as in rqa(). A
    plot of more than max_cells cells
    (default MAX_PLOT_CELLS, 20000 x 20000) raises ValueError; the measures (rqa, cover) store
    no plot and take any length.
    """
    phase, max_cells = _plot_settings(dimension, delay, norm, eps, eps_std, rate, le, theiler,
                                      threads, max_cells, eps_max=eps_max, eps_mean=eps_mean,
                                      normalize=normalize, neighbours=neighbours,
                                      local_rate=local_rate, corridor=corridor)
    plot, _, _ = _core.recurrence_plot(_args.series("x", x), phase, max_cells)
    return plot


def plot_image(x, *, dimension=1, delay=1, norm="euclidean", eps=None, eps_std=None,
               rate=None, le=False, theiler=1, threads=0, size=1000, neighbours=None,
               local_rate=None, missing="reject", eps_max=None, eps_mean=None):
    """Returns the picture of the recurrence plot of x that ``rpcover plot --size`` draws, as a
    square numpy uint8 array of grey levels (0 black, 255 white), row 0 at the top.

    Cell (i, j) lies in column i // block and row pixels - 1 - j // block, so the main diagonal
    runs from bottom-left to top-right. A plot of at most ``size`` vectors has one square of
    size // n pixels a side a cell (0 recurrent, 255 not), so a short series is scaled up to
    at most ``size`` pixels; a longer one is drawn in square blocks of ceil(n / size) cells a
    side, each pixel grey by its block's share s of recurrent cells: 255 * (1 - sqrt(s /
    s_max)) rounded, white for none, black for the densest block. The N x N plot is never
    stored. The embedding, norm, threshold (eps_max and eps_mean too) and le are as in rqa();
    the Theiler window only shapes the rate of ``rate=``, the distances of ``eps_max=`` and
    ``eps_mean=`` and the neighbours of ``neighbours=`` and ``local_rate=``
    (searched outside it, so its cells are white).
    missing: as in rqa(): with "exclude" the vectors that read a NaN sample are left out, their
    cells light grey (192) at one pixel a cell; a block's share counts its kept cells alone (a
    block of none is white), as ``rpcover plot --missing exclude`` draws it. Not with
    neighbours or local_rate.
    """
    phase = _args.settings(dimension=dimension, delay=delay, norm=norm, eps=eps,
                           eps_std=eps_std, rate=rate, le=le, theiler=theiler, threads=threads,
                           neighbours=neighbours, local_rate=local_rate, eps_max=eps_max,
                           eps_mean=eps_mean)
    size = _args.count("size", size, 1)
    if _missing_mode(missing):
        if _args.neighbour_mode(phase):
            raise ValueError('missing: "exclude" is not available with neighbours or local_rate '
                             '(the neighbours would be searched among the vectors it leaves out)')
        return _core.plot_image_excluding(_args.series("x", x), phase, size)
    return _core.plot_image(_args.series("x", x), phase, size)


def _embedding_settings(dimension, delay, norm, normalize, threads):
    # The threshold is not read by the distance functions; a fixed one stands in for it.
    return _args.settings(dimension=dimension, delay=delay, norm=norm, eps=1.0, eps_std=None,
                          rate=None, le=False, theiler=0, threads=threads, normalize=normalize)


def distance_matrix(x, *, dimension=1, delay=1, norm="euclidean", normalize=False, threads=0,
                    max_cells=MAX_DISTANCE_CELLS):
    """Returns the unthresholded plot of x: the n x n numpy float64 array of the distances
    d(i, j) of the embedded vectors in the norm (for "euclidean" the square root of the squared
    distance the threshold is compared with, so recurrence_plot(x, eps=e) is distance_matrix(x)
    < e up to that rounding). The embedding, norm and normalize are as in rqa(). A matrix of
    more than max_cells cells (default MAX_DISTANCE_CELLS, 5000 x 5000 vectors) raises
    ValueError.
    """
    phase = _embedding_settings(dimension, delay, norm, normalize, threads)
    return _core.distance_matrix(_args.series("x", x), phase, _args.count("max_cells", max_cells))


def distance_image(x, *, dimension=1, delay=1, norm="euclidean", normalize=False, threads=0,
                   size=1000):
    """Returns the picture ``rpcover plot --distances --size`` draws, as a square numpy uint8
    array (row 0 at the top), laid out as plot_image(): a plot of at most ``size`` vectors one
    square a cell, a longer one in blocks of ceil(n / size) cells a side. Each pixel is the mean
    distance m of its block, on a linear scale: round(255 * m / m_max), black for distance 0,
    white for the largest block mean of the picture (all black when every distance is 0). No
    n x n matrix is stored.
    """
    phase = _embedding_settings(dimension, delay, norm, normalize, threads)
    return _core.distance_image(_args.series("x", x), phase, _args.count("size", size, 1))


def cross_recurrence_plot(x, y, *, dimension=1, delay=1, norm="euclidean", eps=None,
                          eps_std=None, rate=None, le=False, theiler=0, threads=0,
                          max_cells=MAX_PLOT_CELLS):
    """Returns the cross recurrence plot of x and y as a numpy bool array of n_x x n_y cells:
    cell [i, j] is True when vector i of x and vector j of y are recurrent. eps_std is a factor
    of the standard deviation of x and y together; rate is searched over the cells with
    |i - j| >= theiler (default 0: every cell); see cross_rqa() and recurrence_plot().
    """
    phase, max_cells = _plot_settings(dimension, delay, norm, eps, eps_std, rate, le, theiler,
                                      threads, max_cells)
    plot, _, _ = _core.cross_recurrence_plot(_args.series("x", x), _args.series("y", y), phase, max_cells)
    return plot


def joint_recurrence_plot(x, y, *, dimension=1, delay=1, norm="euclidean", eps=None,
                          eps_std=None, rate=None, le=False, theiler=1, threads=0,
                          max_cells=MAX_PLOT_CELLS):
    """Returns the joint recurrence plot of x and y as an n x n numpy bool array: the AND of
    the recurrence plots of x and of y, each with its own eps for eps_std and rate; see
    joint_rqa() and recurrence_plot().
    """
    phase, max_cells = _plot_settings(dimension, delay, norm, eps, eps_std, rate, le, theiler,
                                      threads, max_cells)
    plot, _, _ = _core.joint_recurrence_plot(_args.series("x", x), _args.series("y", y), phase, max_cells)
    return plot


def generators():
    """Returns the generators of generate() as {name: {parameter: default}}; every generator
    also takes skip (samples dropped from the start, default 0)."""
    return {name: dict(defaults) for name, defaults in _core.generators()}


def generate(name, n, *, seed=1, **params):
    """Returns n samples of one of the library's generators as a float64 array, the series of
    ``rpcover generate NAME N [--param KEY=VALUE ...] [--seed S]``.

    name: "logistic", "henon", "lorenz", "roessler", "sine", "ar" or "random" (generators()
    lists them with their parameters and defaults). params: the generator's parameters, e.g.
    generate("logistic", 1000, r=3.9), and skip=K to drop the first K samples. seed seeds the
    random generators (ar, random). A series driven to a non-finite value raises ValueError.
    """
    name = _args.text("name", name)
    n = _args.integer("n", n)
    seed = _args.integer("seed", seed, 0, 2**32 - 1)
    values = {key: _args.real(key, value) for key, value in params.items()}
    for key, value in values.items():
        if not math.isfinite(value):
            raise ValueError(f"{key}: {value!r} is not a finite number")
    return _core.generate(name, n, values, seed)


def estimate_delay(x, *, max_delay=100, bins=16):
    """Returns the curves that choose the delay of an embedding of the series x (1-D), the
    delay part of ``rpcover embed``.

    The auto mutual information I(tau), tau = 0 ... max_delay (>= 1, below the length of x),
    in nats: `bins` (>= 2) equal-width bins span [min, max] of the whole series, and I(tau)
    is that of the histogram of the pairs (x_t, x_{t+tau}) with the marginals of those pairs;
    its first local minimum is the first tau in 1 ... max_delay - 1 with I(tau) < I(tau - 1)
    and I(tau) <= I(tau + 1). The autocorrelation r(tau) divides the lagged sum of products
    about the mean of the whole series by the sum of squares (the biased estimate); its first
    zero crossing is the first tau with r <= 0, its fall below 1/e the first with r < 1/e.
    A constant series raises ValueError (r is undefined).

    Returns a DelayResult: tau, mutual_information, autocorrelation and the three suggested
    delays (None where there is none: never a guess).

    Example::

        >>> d = rpcover.estimate_delay(rpcover.generate("sine", 400), max_delay=30)
        >>> d.delay_autocorrelation_zero, d.delay_autocorrelation_1_e
        (11, 8)
    """
    max_delay = _args.integer("max_delay", max_delay)
    bins = _args.integer("bins", bins)
    raw = _core.estimate_delay(_args.series("x", x), max_delay, bins)
    return DelayResult(raw, {"max_delay": max_delay, "bins": bins})


def estimate_dimension(x, *, delay=None, max_dimension=10, theiler=1, rtol=10, atol=2,
                       fnn_threshold=0.01, cao_tolerance=0.05, norm=None, threads=0):
    """Returns the curves that choose the dimension of an embedding of the series x (1-D),
    the dimension part of ``rpcover embed``, for m = 1 ... max_dimension (>= 1).

    delay: the embedding delay (>= 1); None takes the first minimum of the mutual
        information of estimate_delay(x) (its defaults), and raises ValueError when it has
        none: give the delay.
    theiler: nearest neighbours j of vector i need |i - j| >= theiler (>= 1; 1 leaves out
        only i itself). Every search is exact; of equal distances the lowest j.
    rtol, atol (> 0): the false-neighbour criteria of Kennel, Brown and Abarbanel (1992). At m
        the vectors are those that exist at m + 1; the nearest neighbour at distance R_m is
        false by distance when |x_{i+m delay} - x_{j+m delay}| > rtol R_m, and by size when the
        distance at m + 1 exceeds atol times the standard deviation of x.
    fnn_threshold: in (0, 1]; dimension_fnn is the first m whose share fnn is below it.
    cao_tolerance: > 0; dimension_cao is the first m with |E1(m + 1) - E1(m)| <= it (Cao
        1997: E1 saturates; E2 near 1 for every m marks a series without determinism).
    norm: None (FNN in the Euclidean norm, Cao in the maximum norm, as their papers), or
        "euclidean", "maximum", "manhattan" for both.
    threads: worker threads (0: all cores); the result is the same for any number.

    Returns a DimensionResult: m, fnn_distance, fnn_size, fnn, E1, E2 and the suggestions
    dimension_fnn and dimension_cao (None where there is none).
    """
    settings = _core.DimensionOptions()
    if delay is None:
        delay = estimate_delay(x).delay_mutual_information
        if delay is None:
            raise ValueError("delay: the mutual information has no first minimum within "
                             "max_delay 100; give the delay")
    settings.delay = _args.integer("delay", delay)
    settings.max_dimension = _args.integer("max_dimension", max_dimension)
    settings.theiler = _args.count("theiler", theiler)
    settings.r_tol = _args.real("rtol", rtol)
    settings.a_tol = _args.real("atol", atol)
    settings.fnn_threshold = _args.real("fnn_threshold", fnn_threshold)
    settings.cao_tolerance = _args.real("cao_tolerance", cao_tolerance)
    norm = "" if norm is None else _args.text("norm", norm)
    settings.threads = _args.integer("threads", threads, 0, _args._MAX_THREADS)
    raw = _core.estimate_dimension(_args.series("x", x), settings, norm)
    fnn_norm, cao_norm = raw.pop("fnn_norm"), raw.pop("cao_norm")
    parameters = {"delay": settings.delay, "max_dimension": settings.max_dimension,
                  "theiler": settings.theiler, "rtol": settings.r_tol, "atol": settings.a_tol,
                  "fnn_threshold": settings.fnn_threshold,
                  "cao_tolerance": settings.cao_tolerance, "fnn_norm": fnn_norm,
                  "cao_norm": cao_norm}
    return DimensionResult(raw, parameters)
