"""Result objects: read-only mappings whose keys are the names of the command's JSON, each key
also an attribute."""

import json
import math
from collections.abc import Mapping

import numpy as np

from . import _core

#: The measures of every RQA result, in the order of every table and result file.
MEASURES = tuple(_core.MEASURE_NAMES)


def _plain(value):
    """Returns value as JSON-ready Python data (NaN stays a float NaN)."""
    if isinstance(value, np.ndarray):
        return value.tolist()
    if isinstance(value, np.generic):
        return value.item()
    if isinstance(value, Mapping):
        return {k: _plain(v) for k, v in value.items()}
    if isinstance(value, (tuple, list)):
        return [_plain(v) for v in value]
    return value


def _nulls(value):
    """Returns value with every NaN replaced by None, as the command writes null."""
    if isinstance(value, float) and math.isnan(value):
        return None
    if isinstance(value, dict):
        return {k: _nulls(v) for k, v in value.items()}
    if isinstance(value, list):
        return [_nulls(v) for v in value]
    return value


def _table_rows(fields, first=None):
    """Returns a table of equal-length arrays as a list of dicts, one per entry; with `first`,
    each dict starts with that key holding the entry's index."""
    keys = list(fields)
    columns = [fields[k].tolist() for k in keys]
    lead = [] if first is None else [first]
    return [dict(zip(lead + keys, [i] * len(lead) + list(row)))
            for i, row in enumerate(zip(*columns))]


class _Result(Mapping):
    """A mapping of named values, each also an attribute; `parameters` names the settings."""

    __slots__ = ("_fields", "parameters")

    def __init__(self, fields, parameters):
        object.__setattr__(self, "_fields", dict(fields))
        object.__setattr__(self, "parameters", dict(parameters))

    def __getitem__(self, key):
        return self._fields[key]

    def __iter__(self):
        return iter(self._fields)

    def __len__(self):
        return len(self._fields)

    def __getattr__(self, name):
        try:
            return self._fields[name]
        except KeyError:
            raise AttributeError(
                f"{type(self).__name__} has no field {name!r}") from None

    def __setattr__(self, name, value):
        raise AttributeError(f"{type(self).__name__} is read-only")

    def __dir__(self):
        return sorted(set(super().__dir__()) | set(self._fields))

    def to_dict(self):
        """Returns the result as plain Python data: its fields, then "parameters"."""
        out = _plain(self._fields)
        out["parameters"] = _plain(self.parameters)
        return out

    def to_json(self, **kwargs):
        """Returns the result as JSON text, NaN written as null (keyword arguments go to
        json.dumps)."""
        return json.dumps(_nulls(self.to_dict()), **kwargs)

    def __repr__(self):
        shown = ", ".join(f"{k}={v!r}" for k, v in self._fields.items()
                          if not isinstance(v, (np.ndarray, Mapping)))
        return f"{type(self).__name__}({shown})"


class Histograms(_Result):
    """Line-length histograms of an RQA result, int64 arrays indexed by length (entry 0 is
    always 0): `diagonal` P(l), `vertical` P(v), `white` (white vertical lines, the recurrence
    times)."""

    __slots__ = ()

    def __init__(self, fields):
        super().__init__(fields, {})

    def to_dict(self):
        return _plain(self._fields)

    def __repr__(self):
        shown = ", ".join(f"{k}={v.tolist()!r}" for k, v in self._fields.items())
        return f"Histograms({shown})"


class _ThresholdResult(_Result):
    """A result of one threshold: its field ``rate`` is only present when a rate was asked,
    and None as an attribute otherwise."""

    __slots__ = ()

    def __getattr__(self, name):
        if name == "rate" and "rate" not in self._fields:
            return None
        return super().__getattr__(name)


class RqaResult(_ThresholdResult):
    """The measures of one recurrence plot.

    Keys and attributes: ``n`` (vectors), ``eps`` (the threshold used), ``rate`` (the rate
    achieved; only present, and otherwise None as an attribute, when a rate was asked), the
    measures RR, DET, L, Lmax, DIV, ENTR, LAM, TT, Vmax, VENTR, MRT, Wmax, WENTR, W_div, NMPRT,
    RATIO, TREND (NaN where the denominator is 0), ``recurrent`` and ``cells`` (recurrent cells
    and all cells outside the Theiler window), ``diagonal_rates`` (the recurrence rate of each
    diagonal k = |j - i| = 0 .. N - 1, NaN inside the window). ``histograms`` holds the line histograms, ``parameters`` the settings.
    """

    __slots__ = ("histograms",)

    def __init__(self, fields, histograms, parameters):
        super().__init__(fields, parameters)
        object.__setattr__(self, "histograms", Histograms(histograms))

    def to_dict(self):
        out = super().to_dict()
        out["histograms"] = self.histograms.to_dict()
        return out


class WindowedRqaResult(_Result):
    """The measures of sliding windows over one plot: a table with one row per window.

    Keys and attributes are numpy arrays with one entry per window: ``start`` (the window's
    first vector), ``n`` (its vectors), the measures of MEASURES, ``recurrent`` and ``cells``.
    ``eps`` and ``rate`` (None unless a rate was asked) are the threshold of the whole series,
    used in every window (with window_rate=True, arrays: each window's own, also columns);
    ``parameters`` the settings. ``len(result)`` is the number of windows (as for a table;
    iterating gives the column names); ``rows()`` gives the table row by row.
    """

    __slots__ = ("eps", "rate")

    def __init__(self, fields, eps, rate, parameters):
        super().__init__(fields, parameters)
        object.__setattr__(self, "eps", eps)
        object.__setattr__(self, "rate", rate)

    def __len__(self):
        return len(self._fields["start"])

    def __repr__(self):
        starts = self._fields["start"].tolist()
        shown = starts if len(starts) <= 6 else starts[:3] + ["..."] + starts[-2:]
        shown = "[" + ", ".join(str(v) for v in shown) + "]"
        # With window_rate, eps and rate are columns: name them rather than print the arrays.
        eps = "'per window'" if hasattr(self.eps, "shape") else repr(self.eps)
        rate = "'per window'" if hasattr(self.rate, "shape") else repr(self.rate)
        return (f"WindowedRqaResult(windows={len(self)}, eps={eps}, rate={rate}, "
                f"start={shown}, columns={list(self._fields)!r})")

    def rows(self):
        """Returns the table as a list of dicts, one per window, in window order."""
        return _table_rows(self._fields)

    def to_dict(self):
        out = {}
        if "eps" not in self._fields:  # else each window's row holds its own
            out["eps"] = self.eps
            if self.rate is not None:
                out["rate"] = self.rate
        out["windows"] = self.rows()
        out["parameters"] = _plain(self.parameters)
        return out


class CoverResult(_ThresholdResult):
    """A logic-cover error estimate.

    Keys and attributes: ``n`` (vectors), ``eps``, ``rate`` (as for RqaResult),
    ``mean_error`` (the mean error count over the trials), ``mean_error_over_n``,
    ``standard_error`` (of the mean, over the trials), ``trials``, ``inputs`` and ``seed``;
    ``parameters`` names the settings (exclude_target among them). ``details`` is None, or
    with details=True a dict of arrays, one row per trial: ``inputs`` (trials x k column
    indices), ``target`` and ``error_count``.
    """

    __slots__ = ("details",)

    def __init__(self, fields, details, parameters):
        super().__init__(fields, parameters)
        object.__setattr__(self, "details", details)

    def to_dict(self):
        out = super().to_dict()
        if self.details is not None:
            rows = zip(self.details["inputs"].tolist(), self.details["target"].tolist(),
                       self.details["error_count"].tolist())
            out["details"] = [
                {"trial": trial, "inputs": inputs, "target": target, "error_count": count}
                for trial, (inputs, target, count) in enumerate(rows)]
        return out


class MeasureTest(_Result):
    """One measure against its surrogates: value (on the data), mean and std (over the valid
    surrogates' values, std with divisor K' - 1), z = (value - mean) / std, p_greater = (r + 1)
    / (K' + 1) with r the surrogates >= value (small when the data's value is unusually large),
    p_less likewise with <=, p_two_sided = min(1, 2 min(p_less, p_greater)); valid, the
    surrogates with a finite value (K'); surrogate_values, every surrogate's value in
    surrogate order."""

    __slots__ = ()

    def __init__(self, fields):
        super().__init__(fields, {})

    def __repr__(self):
        return (f"MeasureTest({self.measure}: value={self.value!r}, z={self.z!r}, "
                f"p_two_sided={self.p_two_sided!r})")


class SignificanceResult(_Result):
    """A test of significance: method, seed, surrogates (K), threshold_policy ("fixed": the eps
    of the data on every surrogate; "per surrogate": the rate or eps_std resolved again on each
    one), measures ({name: MeasureTest} in the order of the result files), iterations and
    spectral_error (per surrogate, as numpy arrays); parameters, those of the measures' call
    with the surrogate method and seed."""

    __slots__ = ()

    def __init__(self, raw, parameters):
        fields = {key: raw[key] for key in ("method", "seed", "surrogates", "threshold_policy")}
        fields["measures"] = {m["measure"]: MeasureTest(m) for m in raw["measures"]}
        fields["iterations"] = raw["iterations"]
        fields["spectral_error"] = raw["spectral_error"]
        super().__init__(fields, parameters)

    def rows(self):
        """Returns one dict per measure: measure, value, mean, std, z, p_greater, p_less,
        p_two_sided (the rows of the command's "significance" table)."""
        names = ("measure", "value", "mean", "std", "z", "p_greater", "p_less", "p_two_sided")
        return [{name: t[name] for name in names} for t in self.measures.values()]

    def to_dict(self):
        out = super().to_dict()
        out["measures"] = [_plain(dict(t)) for t in self.measures.values()]
        return out

    def __repr__(self):
        return (f"SignificanceResult({self.method}, K={self.surrogates}, "
                f"threshold {self.threshold_policy}: {list(self.measures)})")
class DelayResult(_Result):
    """The curves that choose the delay of an embedding, as ``rpcover embed`` writes them.

    Keys and attributes: ``tau`` (int64 array 0 ... max_delay), ``mutual_information`` (the
    auto mutual information I(tau) in nats, a float64 array), ``autocorrelation`` (r(tau),
    r(0) = 1), and the suggestions ``delay_mutual_information`` (the first local minimum of
    I), ``delay_autocorrelation_zero`` (the first tau with r <= 0) and
    ``delay_autocorrelation_1_e`` (the first tau with r < 1/e), each an int or None where the
    curve does not get there within max_delay. ``parameters``: max_delay, bins.
    """

    __slots__ = ()


class DimensionResult(_Result):
    """The curves that choose the dimension of an embedding, as ``rpcover embed`` writes them.

    Keys and attributes, float64 arrays over ``m`` = 1 ... max_dimension (int64): the shares
    of false nearest neighbours ``fnn_distance`` (by the distance criterion), ``fnn_size`` (by
    the size criterion) and ``fnn`` (by either), and Cao's ``E1`` and ``E2`` (NaN where
    undefined); the suggestions ``dimension_fnn`` (the first m with fnn below fnn_threshold)
    and ``dimension_cao`` (the first m from which E1 changes by at most cao_tolerance), each
    an int or None. ``parameters``: delay, max_dimension, theiler, rtol, atol, fnn_threshold,
    cao_tolerance, fnn_norm, cao_norm.
    """

    __slots__ = ()


class NodeMeasures(_Result):
    """The per-node measures of a network result, numpy arrays with one entry per node (vector):
    ``degree`` (int64), ``local_rate`` (degree / (n - 1)), ``clustering`` (the local
    coefficient, 0 at degree < 2), ``closeness`` and, when asked, ``betweenness``."""

    __slots__ = ()

    def __init__(self, fields):
        super().__init__(fields, {})

    def rows(self):
        """Returns the table as a list of dicts, one per node: node (0-based) and the measures,
        the rows of ``rpcover network --nodes``."""
        return _table_rows(self._fields, "node")

    def to_dict(self):
        return _plain(self._fields)

    def __repr__(self):
        return f"NodeMeasures({', '.join(self._fields)}; {len(self.degree)} nodes)"


class NetworkResult(_ThresholdResult):
    """The measures of a recurrence network (vectors as nodes, recurrences as edges, no loops).

    Keys and attributes, the names of ``rpcover network``'s JSON: ``n`` (nodes), ``eps``,
    ``rate`` (as for RqaResult; pairs for a joint network), ``edges``, ``edge_density``,
    ``transitivity``, ``clustering`` (the mean local coefficient), ``average_path_length`` and
    ``diameter`` (over the ``connected_pairs``; NaN and 0 without one), ``components``,
    ``largest_component``, ``assortativity`` (NaN without edges or with one degree).
    ``nodes`` holds the per-node arrays (NodeMeasures), ``parameters`` the settings.
    """

    __slots__ = ("nodes",)

    def __init__(self, fields, nodes, parameters):
        super().__init__(fields, parameters)
        object.__setattr__(self, "nodes", NodeMeasures(nodes))

    def to_dict(self):
        out = super().to_dict()
        out["nodes"] = self.nodes.rows()
        return out
