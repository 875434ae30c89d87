#!/usr/bin/python3
"""Records the results and errors of a table of calls of the Python package as JSON.

Usage: PYTHONPATH=BUILD/python scripts/record_python.py OUTPUT.json
Each call gives its repr, its values (fields, parameters, arrays as lists) or the type and text
of the error it raised, so that two builds can be compared with a plain diff.
"""

import json
import math
import sys

import numpy as np

import rpcover


def plain(value):
    """Returns value as JSON-ready data: arrays as lists, NaN as the string "nan"."""
    if isinstance(value, float):
        return "nan" if math.isnan(value) else value
    if isinstance(value, np.ndarray):
        return plain(value.tolist())
    if isinstance(value, np.generic):
        return plain(value.item())
    if isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    return value


def described(result):
    entry = {"repr": repr(result), "type": type(result).__name__}
    if hasattr(result, "to_json"):
        entry["json"] = result.to_json(sort_keys=True)
    if hasattr(result, "to_dict"):
        entry["dict"] = repr(result.to_dict())
    if isinstance(result, (np.ndarray, tuple, list, dict, float, int)):
        entry["value"] = plain(result)
    return entry


def record(calls):
    table = {}
    for name, call in calls:
        try:
            table[name] = described(call())
        except Exception as error:  # the error is the recorded result
            table[name] = {"error": type(error).__name__, "message": str(error)}
    return table


x = np.asarray(rpcover.generate("logistic", 300))
h = np.asarray(rpcover.generate("henon", 200))
s = np.asarray(rpcover.generate("sine", 160))
two = np.column_stack([x[:200], h])

calls = [
    ("rqa_eps", lambda: rpcover.rqa(x, eps=0.1)),
    ("rqa_eps_std", lambda: rpcover.rqa(x, dimension=2, delay=3, eps_std=0.5)),
    ("rqa_rate", lambda: rpcover.rqa(x, dimension=3, rate=0.05)),
    ("rqa_maximum_le", lambda: rpcover.rqa(h, dimension=2, norm="maximum", le=True, eps=0.2)),
    ("rqa_manhattan", lambda: rpcover.rqa(h, dimension=2, norm="manhattan", theiler=5, eps=0.3,
                                          lmin=3, vmin=3)),
    ("rqa_two_columns", lambda: rpcover.rqa(two, eps=0.2)),
    ("rqa_window", lambda: rpcover.rqa(x, dimension=2, eps=0.1, window=100, step=50)),
    ("rqa_window_rate", lambda: rpcover.rqa(x, rate=0.1, window=150)),
    ("cross_rqa", lambda: rpcover.cross_rqa(x[:200], h, eps=0.3)),
    ("cross_rqa_rate", lambda: rpcover.cross_rqa(x[:200], h, rate=0.1, dimension=2)),
    ("joint_rqa", lambda: rpcover.joint_rqa(x[:200], h, eps_std=0.4)),
    ("cover", lambda: rpcover.cover(x, eps=0.05, inputs=5, trials=20)),
    ("cover_rate", lambda: rpcover.cover(x, dimension=2, rate=0.05, inputs=4, trials=10)),
    ("cover_exclude", lambda: rpcover.cover(h, dimension=2, norm="maximum", le=True,
                                            eps_std=0.3, inputs=3, trials=8,
                                            exclude_target=True)),
    ("plot", lambda: rpcover.recurrence_plot(s, dimension=2, delay=4, eps=0.3)),
    ("plot_rate", lambda: rpcover.recurrence_plot(s, rate=0.1, theiler=3)),
    ("cross_plot", lambda: rpcover.cross_recurrence_plot(s[:100], x[:120], eps=0.2)),
    ("joint_plot", lambda: rpcover.joint_recurrence_plot(s[:100], x[:100], eps_std=0.5)),
    ("generate_ar", lambda: rpcover.generate("ar", 20, seed=7)),
    ("generators", lambda: rpcover.generators()),
    ("err_no_threshold", lambda: rpcover.rqa(x)),
    ("err_two_thresholds", lambda: rpcover.rqa(x, eps=0.1, rate=0.1)),
    ("err_eps", lambda: rpcover.rqa(x, eps=-1)),
    ("err_eps_nan", lambda: rpcover.cover(x, eps=float("nan"))),
    ("err_eps_std_inf", lambda: rpcover.rqa(x, eps_std=float("inf"))),
    ("err_rate", lambda: rpcover.rqa(x, rate=1.5)),
    ("err_rate_zero", lambda: rpcover.recurrence_plot(x, rate=0)),
    ("err_eps_type", lambda: rpcover.rqa(x, eps="a")),
    ("err_norm", lambda: rpcover.rqa(x, eps=0.1, norm="cosine")),
    ("err_norm_type", lambda: rpcover.rqa(x, eps=0.1, norm=3)),
    ("err_short", lambda: rpcover.rqa(x[:2], dimension=3, eps=0.1)),
    ("err_dimension", lambda: rpcover.rqa(x, dimension=0, eps=0.1)),
    ("err_theiler", lambda: rpcover.rqa(x, theiler=-1, eps=0.1)),
    ("err_le", lambda: rpcover.rqa(x, eps=0.1, le=1)),
    ("err_threads", lambda: rpcover.rqa(x, eps=0.1, threads=5000)),
    ("err_window", lambda: rpcover.rqa(x, eps=0.1, window=1000)),
    ("err_inputs", lambda: rpcover.cover(two, eps=0.1, inputs=40)),
    ("err_plot_cells", lambda: rpcover.recurrence_plot(x, eps=0.1, max_cells=10)),
    ("err_generate", lambda: rpcover.generate("nothing", 10)),
]
if hasattr(rpcover, "plot_image"):
    calls.append(("plot_image", lambda: rpcover.plot_image(x, rate=0.1, size=37)))

with open(sys.argv[1], "w") as out:
    json.dump(record(calls), out, indent=1, sort_keys=True)
    out.write("\n")
