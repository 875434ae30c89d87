"""rpcover: recurrence quantification and the logic-cover error of time series, on numpy arrays.

The functions take a series as a 1-D array, or several series of equal length as a 2-D array
with one column per variable (any real dtype, any memory layout; the input is converted once to
float64 columns). Their keyword arguments are the options of the ``rpcover`` command, with the
same names (``eps_std`` for ``--eps-std``) and defaults; the results use the names of its JSON.

Conventions shared by every function:

* Delay embedding: vector i is (x_i, x_{i+delay}, ..., x_{i+(dimension-1)delay}); several columns
  are embedded alike and joined per vector. N samples give N - (dimension-1)*delay vectors.
* Recurrence: vectors i and j are recurrent when their distance in the chosen norm
  ("euclidean", "maximum", "manhattan") is *strictly* below eps, d < eps; ``le=True`` makes it
  d <= eps. The Euclidean norm compares the squared distance with eps**2, bit for bit.
* Threshold: exactly one of ``eps`` (fixed), ``eps_std`` (a factor of the input's standard
  deviation) or ``rate`` (the eps whose plot, outside the Theiler window, has the recurrence
  rate nearest to the rate asked; the rate achieved is reported).
* The heavy calls run on the library's threads (``threads=0``: all cores) without holding the
  GIL, and stop with KeyboardInterrupt at Ctrl-C.
* Bad arguments raise TypeError (a wrong type) or ValueError (a bad value) naming the argument.

Functions: rqa, cross_rqa, joint_rqa, cover, recurrence_plot, cross_recurrence_plot,
joint_recurrence_plot, plot_image, generate.
"""

import math

from . import _arguments as _args
from . import _core
from ._results import (MEASURES, CoverResult, Histograms, RqaResult,
                       WindowedRqaResult)

__version__ = _core.__version__

#: The seed of every cover estimate unless told otherwise (the command's default).
DEFAULT_COVER_SEED = _core.DEFAULT_COVER_SEED

#: The most cells a recurrence_plot (and the cross and joint plots) returns by default: a
#: plot of 20000 x 20000 vectors, 400 MB of numpy bools. Pass max_cells to go beyond it.
MAX_PLOT_CELLS = 400_000_000

__all__ = [
    "rqa", "cross_rqa", "joint_rqa", "cover", "recurrence_plot", "cross_recurrence_plot",
    "joint_recurrence_plot", "plot_image", "generate", "generators", "RqaResult",
    "WindowedRqaResult", "CoverResult", "Histograms", "MEASURES", "DEFAULT_COVER_SEED",
    "MAX_PLOT_CELLS", "__version__",
]


def _rate_or_none(mode, rate):
    return rate if mode == "rate" else None


def _threshold_fields(n, phase, eps, rate):
    fields = {"n": n, "eps": eps}
    if phase.threshold_mode == "rate":
        fields["rate"] = rate
    return fields


def _rqa_result(raw, phase, parameters):
    fields = _threshold_fields(raw["n"], phase, raw["eps"], raw["rate"])
    for name in MEASURES:
        fields[name] = raw[name]
    fields["recurrent"] = raw["recurrent"]
    fields["cells"] = raw["cells"]
    return RqaResult(fields, raw["histograms"], parameters)


def _lines(lmin, vmin):
    return _args.count("lmin", lmin, 1), _args.count("vmin", vmin, 1)


def rqa(x, *, dimension=1, delay=1, norm="euclidean", eps=None, eps_std=None, rate=None,
        le=False, theiler=1, lmin=2, vmin=2, window=None, step=None, threads=0):
    """Returns the recurrence quantification of the series x.

    x: a 1-D array (one series) or a 2-D array (one column per variable).
    dimension, delay: the delay embedding (>= 1 each).
    norm: "euclidean" (default), "maximum" or "manhattan".
    eps, eps_std, rate: the threshold, exactly one of them: a fixed eps > 0, a factor > 0 of the
        standard deviation of x, or a recurrence rate in (0, 1].
    le: count d <= eps as recurrent (default: strictly d < eps).
    theiler: the Theiler window w >= 0: every cell with |i - j| < w is left out of every
        measure (w = 1, the default, leaves out just the main diagonal; w = 0 keeps it).
    lmin, vmin: the shortest diagonal and vertical lines (>= 1, default 2) counted by DET, L,
        ENTR and by LAM, TT, VENTR.
    window, step: measure every window of `window` consecutive vectors, the first at vector 0
        and each next one `step` further (default: step = window); returns a
        WindowedRqaResult. The threshold is resolved once, on the whole series.
    threads: worker threads (0: all cores); the result is the same for any number.

    Returns an RqaResult, a mapping (and attributes) of the measures under the names of the
    command's JSON:

    * RR = recurrent cells / cells outside the Theiler window.
    * Diagonal lines: maximal runs of recurrent cells along each diagonal j - i = k, |k| >= w,
      both triangles, at their full length up to the border; histogram P(l).
      DET = sum_{l>=lmin} l P(l) / recurrent cells; L = mean length of the lines >= lmin;
      Lmax = the longest line; DIV = 1 / Lmax; ENTR = -sum p(l) ln p(l) over l >= lmin.
    * Vertical lines: maximal runs in each column, split where a column crosses the Theiler
      window; histogram P(v). LAM, TT (mean of the lines >= vmin), Vmax, VENTR as above.
    * Recurrence times: runs of non-recurrent cells in a column (the main diagonal counted as
      recurrent) with a recurrent cell at both ends; runs touching the border do not count.
      MRT = their mean length, Wmax = the longest, WENTR their entropy (natural log).
    * A measure whose denominator is 0 (no recurrent cell, no line) is NaN.
    * histograms: the diagonal, vertical and white-line histograms as numpy arrays.

    Example::

        >>> x = [0, 0.1, 0.2, 1, 2, 2.1, 2.15, 1.05, 0, 0.05, 0.1, 1.1, 2, 2.05]
        >>> r = rpcover.rqa(x, eps=0.25)
        >>> round(r.RR, 6), round(r["DET"], 6), r.Lmax
        (0.307692, 0.642857, 6)
    """
    phase = _args.settings(dimension=dimension, delay=delay, norm=norm, eps=eps,
                           eps_std=eps_std, rate=rate, le=le, theiler=theiler, threads=threads)
    lmin, vmin = _lines(lmin, vmin)
    if window is None:
        if step is not None:
            raise ValueError("step needs window")
        raw = _core.rqa(x, phase, lmin, vmin)
        return _rqa_result(raw, phase, _args.parameters(phase, lmin=lmin, vmin=vmin))
    window = _args.count("window", window)
    step = window if step is None else _args.count("step", step)
    raw = _core.windowed_rqa(x, phase, lmin, vmin, window, step)
    eps_used, rate_achieved = raw.pop("eps"), raw.pop("rate")
    fields = {"start": raw["start"], "n": raw["n"]}
    fields.update((name, raw[name]) for name in MEASURES)
    fields["recurrent"] = raw["recurrent"]
    fields["cells"] = raw["cells"]
    parameters = _args.parameters(phase, lmin=lmin, vmin=vmin, window=window, step=step)
    return WindowedRqaResult(fields, eps_used, _rate_or_none(phase.threshold_mode,
                                                             rate_achieved), parameters)


def cross_rqa(x, y, *, dimension=1, delay=1, norm="euclidean", eps=None, eps_std=None,
              le=False, theiler=0, lmin=2, vmin=2, threads=0):
    """Returns the measures of the cross recurrence plot of x and y.

    Cell (i, j) compares vector i of x with vector j of y (both embedded alike; they may differ
    in length but not in their number of columns). All diagonals count: the Theiler window
    defaults to 0 here. eps_std is a factor of the standard deviation of x and y together; a
    fixed rate is not available for cross plots. Otherwise as rqa(); the measures follow the
    same definitions, with "recurrent" meaning close to a vector of the other series.
    """
    phase = _args.settings(dimension=dimension, delay=delay, norm=norm, eps=eps,
                           eps_std=eps_std, rate=None, le=le, theiler=theiler, threads=threads)
    lmin, vmin = _lines(lmin, vmin)
    raw = _core.cross_rqa(x, y, phase, lmin, vmin)
    return _rqa_result(raw, phase, _args.parameters(phase, lmin=lmin, vmin=vmin, plot="cross"))


def joint_rqa(x, y, *, dimension=1, delay=1, norm="euclidean", eps=None, eps_std=None,
              rate=None, le=False, theiler=1, lmin=2, vmin=2, threads=0):
    """Returns the measures of the joint recurrence plot of x and y: the AND of the recurrence
    plot of x and that of y (the same number of vectors each).

    Both are embedded and compared alike; eps_std and rate are resolved for each series on its
    own, so ``eps`` (and ``rate``) of the result are pairs (x's, y's). Otherwise as rqa().
    """
    phase = _args.settings(dimension=dimension, delay=delay, norm=norm, eps=eps,
                           eps_std=eps_std, rate=rate, le=le, theiler=theiler, threads=threads)
    lmin, vmin = _lines(lmin, vmin)
    raw = _core.joint_rqa(x, y, phase, lmin, vmin)
    return _rqa_result(raw, phase, _args.parameters(phase, lmin=lmin, vmin=vmin, plot="joint"))


def cover(x, *, inputs=30, trials=400, seed=DEFAULT_COVER_SEED, exclude_target=False,
          details=False, dimension=1, delay=1, norm="euclidean", eps=None, eps_std=None,
          rate=None, le=False, theiler=1, threads=0):
    """Returns the logic-cover error of the recurrence plot of x, estimated over random trials.

    Each trial draws `inputs` input columns of the plot (the first k of a shuffle of all
    column indices) and a target column (uniform on columns 1 ... n-1, which may be among the
    inputs; with exclude_target=True drawn from the columns that are not inputs), and counts
    the rows where the cover of the target by the inputs' product terms differs from the
    target. The columns are computed from the phase space when needed: no n x n plot is ever
    formed. The draws come from an engine seeded with `seed`, so a result is reproduced by its
    seed, for any number of threads.

    inputs: k >= 0 input columns per trial (30); trials: T >= 1 (400); details: keep every
    trial's inputs, target and error count. The embedding, norm, threshold and le are as in
    rqa(); theiler only matters for a rate (the cells it leaves out of the rate).

    Returns a CoverResult: n, eps (and rate where one was asked), mean_error,
    mean_error_over_n, standard_error, trials, inputs, seed; details; parameters (with
    exclude_target).
    """
    phase = _args.settings(dimension=dimension, delay=delay, norm=norm, eps=eps,
                           eps_std=eps_std, rate=rate, le=le, theiler=theiler, threads=threads)
    inputs = _args.integer("inputs", inputs)
    trials = _args.integer("trials", trials)
    seed = _args.integer("seed", seed, 0, 2**64 - 1)
    exclude_target = _args.flag("exclude_target", exclude_target)
    details = _args.flag("details", details)
    raw = _core.cover(x, phase, inputs, trials, seed, exclude_target, details)
    fields = _threshold_fields(raw["n"], phase, raw["eps"], raw["rate"])
    for name in ("mean_error", "mean_error_over_n", "standard_error", "trials", "inputs",
                 "seed"):
        fields[name] = raw[name]
    return CoverResult(fields, raw.get("details") if details else None,
                       _args.parameters(phase, exclude_target=exclude_target))


def _plot_settings(dimension, delay, norm, eps, eps_std, rate, le, theiler, threads,
                   max_cells):
    phase = _args.settings(dimension=dimension, delay=delay, norm=norm, eps=eps,
                           eps_std=eps_std, rate=rate, le=le, theiler=theiler, threads=threads)
    return phase, _args.count("max_cells", max_cells)


def recurrence_plot(x, *, dimension=1, delay=1, norm="euclidean", eps=None, eps_std=None,
                    rate=None, le=False, theiler=1, threads=0, max_cells=MAX_PLOT_CELLS):
    """Returns the recurrence plot of x as an n x n numpy bool array: cell [i, j] is True when
    vectors i and j are recurrent (the main diagonal included; no cell is left out here, the
    Theiler window only shapes the rate of ``rate=``).

    The embedding, norm, threshold and le are as in rqa(). A plot of more than max_cells cells
    (default MAX_PLOT_CELLS, 20000 x 20000) raises ValueError; the measures (rqa, cover) store
    no plot and take any length.
    """
    phase, max_cells = _plot_settings(dimension, delay, norm, eps, eps_std, rate, le, theiler,
                                      threads, max_cells)
    plot, _, _ = _core.recurrence_plot(x, phase, max_cells)
    return plot


def plot_image(x, *, dimension=1, delay=1, norm="euclidean", eps=None, eps_std=None,
               rate=None, le=False, theiler=1, threads=0, size=1000):
    """Returns the picture of the recurrence plot of x that ``rpcover plot --size`` draws, as a
    square numpy uint8 array of grey levels (0 black, 255 white), row 0 at the top.

    Cell (i, j) lies in column i // block and row pixels - 1 - j // block, so the main diagonal
    runs from bottom-left to top-right. A plot of at most ``size`` vectors has one pixel a cell
    (0 recurrent, 255 not); a longer one is drawn in square blocks of ceil(n / size) cells a
    side, each pixel grey by its block's share s of recurrent cells: 255 * (1 - sqrt(s /
    s_max)) rounded, white for none, black for the densest block. The N x N plot is never
    stored. The embedding, norm, threshold and le are as in rqa(); the Theiler window only
    shapes the rate of ``rate=``.
    """
    phase = _args.settings(dimension=dimension, delay=delay, norm=norm, eps=eps,
                           eps_std=eps_std, rate=rate, le=le, theiler=theiler, threads=threads)
    return _core.plot_image(x, phase, _args.count("size", size, 1))


def cross_recurrence_plot(x, y, *, dimension=1, delay=1, norm="euclidean", eps=None,
                          eps_std=None, le=False, threads=0, max_cells=MAX_PLOT_CELLS):
    """Returns the cross recurrence plot of x and y as a numpy bool array of n_x x n_y cells:
    cell [i, j] is True when vector i of x and vector j of y are recurrent. eps_std is a factor
    of the standard deviation of x and y together; see cross_rqa() and recurrence_plot().
    """
    phase, max_cells = _plot_settings(dimension, delay, norm, eps, eps_std, None, le, 0,
                                      threads, max_cells)
    plot, _, _ = _core.cross_recurrence_plot(x, y, phase, max_cells)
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
    plot, _, _ = _core.joint_recurrence_plot(x, y, phase, max_cells)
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
