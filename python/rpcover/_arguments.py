"""Checks of the keyword arguments, with the messages of the rpcover command.

Types are checked here (TypeError); values are checked by the library, whose messages name the
parameter (ValueError), except where a value cannot even be passed on (a negative count, a
number too large for the library's integers) or where the command checks it itself.
"""

import numbers
import warnings
import operator

from . import _core

_INT_MAX = 2**31 - 1
_SIZE_MAX = 2**63 - 1
_MAX_THREADS = 4096  # as the command allows


def integer(name, value, minimum=None, maximum=_INT_MAX):
    """Returns value as an int; TypeError unless it is an integer (bool is not), ValueError
    outside [minimum, maximum]."""
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        try:
            value = operator.index(value)
        except TypeError:
            raise TypeError(
                f"{name} must be an integer, not {type(value).__name__}") from None
    value = int(value)
    if minimum is not None and value < minimum:
        raise ValueError(f"{name} must be {minimum} or more, not {value}")
    if value > maximum:
        raise ValueError(f"{name} must be at most {maximum}, not {value}")
    return value


def count(name, value, minimum=0):
    """Returns value as a non-negative int fit for a size (std::size_t) of the library."""
    return integer(name, value, minimum, _SIZE_MAX)


def real(name, value):
    """Returns value as a float; TypeError unless it is a real number."""
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a real number, not {type(value).__name__}")
    return float(value)


def flag(name, value):
    """Returns value as a bool; TypeError unless it is one (numpy's bool included)."""
    if isinstance(value, bool) or type(value).__name__ == "bool_":
        return bool(value)
    raise TypeError(f"{name} must be True or False, not {type(value).__name__}")


def text(name, value):
    if not isinstance(value, str):
        raise TypeError(f"{name} must be a string, not {type(value).__name__}")
    return value


def corridor_edges(corridor):
    """Returns (inner, outer) of corridor=(a, b): two real numbers with 0 <= a < b; TypeError
    for another kind of value, ValueError for edges that make no corridor."""
    if isinstance(corridor, (str, bytes)) or not hasattr(corridor, "__len__") or len(corridor) != 2:
        raise TypeError("corridor must be a pair (a, b) of real numbers, recurrent when "
                        "a <= d < b")
    inner, outer = real("corridor", corridor[0]), real("corridor", corridor[1])
    problem = _core.corridor_problem(inner, outer)
    if problem:
        raise ValueError(f"corridor: {problem}")
    return inner, outer


def threshold(eps, eps_std, rate, eps_max=None, eps_mean=None, neighbours=None,
              local_rate=None, corridor=None):
    """Returns (mode, value, inner) of the one threshold given: "eps", "eps_std", "rate",
    "eps_max", "eps_mean", "neighbours", "local_rate" or "corridor" (value its outer edge,
    inner its inner edge; inner is 0 for the other modes)."""
    mode = _core.only_threshold(eps is not None, eps_std is not None, rate is not None,
                                eps_max is not None, eps_mean is not None,
                                neighbours is not None, local_rate is not None,
                                "eps, eps_std, rate, eps_max, eps_mean, neighbours, local_rate, "
                                "corridor", corridor=corridor is not None)
    if mode == "corridor":
        inner, outer = corridor_edges(corridor)
        return mode, outer, inner
    given_value = {"eps": eps, "eps_std": eps_std, "rate": rate, "eps_max": eps_max,
                   "eps_mean": eps_mean, "neighbours": neighbours,
                   "local_rate": local_rate}[mode]
    value = real(mode, given_value)
    problem = _core.threshold_value_problem(mode, value, f"{given_value}")
    if problem:
        raise ValueError(f"{mode}: {problem}")
    return mode, value, 0.0


def settings(*, dimension, delay, norm, eps, eps_std, rate, le, theiler, threads, eps_max=None,
             eps_mean=None, normalize=False, neighbours=None, local_rate=None, corridor=None):
    """Returns the library settings of the common keyword arguments."""
    result = _core.PhaseSettings()
    result.dimension = integer("dimension", dimension)
    result.delay = integer("delay", delay)
    result.norm = text("norm", norm)
    (result.threshold_mode, result.threshold_value,
     result.threshold_inner) = threshold(eps, eps_std, rate, eps_max, eps_mean, neighbours,
                                         local_rate, corridor)
    result.normalize = flag("normalize", normalize)
    result.le = flag("le", le)
    result.theiler = count("theiler", theiler)
    result.threads = integer("threads", threads, 0, _MAX_THREADS)
    return result


def neighbour_mode(phase):
    """Returns whether the settings ask for a plot of fixed neighbours."""
    return phase.threshold_mode in ("neighbours", "local_rate")


def parameters(phase, **extra):
    """Returns the settings of a call as the command's "parameters" object names them (the
    library's description of the plot request), then `extra`."""
    described = dict(_core.plot_parameters(phase))
    described.update(extra)
    return described


def series(name, x):
    """Returns x as the functions take it. A table with a columns attribute and select_dtypes
    (a pandas DataFrame) gives only its numeric columns; the others (dates, text, booleans) are
    left out with a warning naming them, since a date column cannot be a coordinate."""
    if not (hasattr(x, "columns") and hasattr(x, "select_dtypes")):
        return x
    numeric = x.select_dtypes(include="number")
    dropped = [str(c) for c in x.columns if c not in numeric.columns]
    if dropped:
        warnings.warn(f"{name}: left out the columns that are not numeric: {', '.join(dropped)}",
                      UserWarning, stacklevel=3)
    if len(numeric.columns) == 0:
        raise TypeError(f"{name} has no numeric column")
    return numeric.to_numpy(dtype=float)
