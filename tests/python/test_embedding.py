"""The estimates that choose an embedding: the delay curves against a direct numpy
computation, the suggestions read off those curves, and agreement with `rpcover embed`."""

import math

import numpy as np
import pytest

import rpcover


def numpy_information(x, tau, bins):
    """I(tau) in nats from numpy's 2-D histogram of the pairs (x_t, x_{t+tau}) over the range
    of the whole series."""
    span = (x.min(), x.max())
    joint, _, _ = np.histogram2d(x[:len(x) - tau], x[tau:], bins=bins, range=[span, span])
    p = joint / joint.sum()
    outer = np.outer(p.sum(axis=1), p.sum(axis=0))
    seen = p > 0
    return float(np.sum(p[seen] * np.log(p[seen] / outer[seen])))


def numpy_correlation(x, tau):
    c = x - x.mean()
    return float(np.dot(c[:len(x) - tau], c[tau:]) / np.dot(c, c))


def first(taus, condition):
    hits = [t for t in taus if condition(t)]
    return hits[0] if hits else None


SERIES = {
    "uniform": lambda rng: rng.uniform(-1, 3, 500),
    "quantized": lambda rng: rng.integers(0, 10, 300).astype(float),  # ties in every bin
    "ar": lambda rng: np.cumsum(rng.normal(size=400)) * 0.1 + np.sin(np.arange(400) / 7),
}


@pytest.mark.parametrize("name", sorted(SERIES))
@pytest.mark.parametrize("max_delay, bins", [(1, 2), (25, 16), (40, 7)])
def test_delay_curves_equal_numpy(rng, name, max_delay, bins):
    x = SERIES[name](rng)
    d = rpcover.estimate_delay(x, max_delay=max_delay, bins=bins)
    taus = range(max_delay + 1)
    assert d.tau.tolist() == list(taus)
    mi = [numpy_information(x, t, bins) for t in taus]
    acf = [numpy_correlation(x, t) for t in taus]
    np.testing.assert_allclose(d.mutual_information, mi, rtol=1e-12, atol=1e-14)
    np.testing.assert_allclose(d.autocorrelation, acf, rtol=1e-12, atol=1e-14)
    # The suggestions are read off the curves as documented, None where the curve never
    # gets there.
    got = d.mutual_information
    assert d.delay_mutual_information == first(
        range(1, max_delay), lambda t: got[t] < got[t - 1] and got[t] <= got[t + 1])
    r = d.autocorrelation
    assert d.delay_autocorrelation_zero == first(range(1, max_delay + 1), lambda t: r[t] <= 0)
    assert d.delay_autocorrelation_1_e == first(taus, lambda t: r[t] < 1 / math.e)
    assert d.parameters == {"max_delay": max_delay, "bins": bins}


def test_suggestions_agree_with_the_commands_json(command):
    x = rpcover.generate("lorenz", 2000)
    path = command.write("lorenz.txt", x)
    document = command.json("embed", "--max-delay", 60, "--max-dimension", 6, "-w", 3, path)
    d = rpcover.estimate_delay(x, max_delay=60)
    m = rpcover.estimate_dimension(x, max_dimension=6, theiler=3,
                                   delay=d.delay_mutual_information)
    assert m.dimension_fnn is not None and d.delay_mutual_information is not None
    for key in ("delay_mutual_information", "delay_autocorrelation_zero",
                "delay_autocorrelation_1_e"):
        assert d[key] == document[key], key
    for key in ("dimension_fnn", "dimension_cao"):
        assert m[key] == document[key], key
    for key in ("mutual_information", "autocorrelation"):
        assert d[key].tolist() == [row[key] for row in document["delay"]], key
    for key in ("fnn", "fnn_distance", "fnn_size", "E1", "E2"):
        assert m[key].tolist() == [row[key] for row in document["dimension"]], key
    for key, value in m.parameters.items():
        assert document["parameters"][key] == value, key
    # Without a delay, estimate_dimension takes the information's minimum, as the command.
    assert rpcover.estimate_dimension(x, max_dimension=6, theiler=3).parameters["delay"] == (
        rpcover.estimate_delay(x).delay_mutual_information)


def test_norm_applies_to_both_estimates(henon):
    own = rpcover.estimate_dimension(henon, delay=1, max_dimension=4)
    assert (own.parameters["fnn_norm"], own.parameters["cao_norm"]) == ("euclidean", "maximum")
    both = rpcover.estimate_dimension(henon, delay=1, max_dimension=4, norm="euclidean")
    assert both.parameters["fnn_norm"] == both.parameters["cao_norm"] == "euclidean"
    assert both.fnn.tolist() == own.fnn.tolist()
    assert both.E1.tolist() != own.E1.tolist()


@pytest.mark.parametrize("call, error, words", [
    (lambda x: rpcover.estimate_delay(x, max_delay=0), ValueError, "max_delay"),
    (lambda x: rpcover.estimate_delay(x, max_delay=400), ValueError, "max_delay"),
    (lambda x: rpcover.estimate_delay(x, bins=1), ValueError, "bins"),
    (lambda x: rpcover.estimate_delay(x, bins=2.5), TypeError, "bins"),
    (lambda x: rpcover.estimate_delay(np.ones(50), max_delay=10), ValueError, "constant"),
    (lambda x: rpcover.estimate_delay(np.stack([x, x], axis=1)), ValueError, "one series"),
    (lambda x: rpcover.estimate_dimension(x, delay=0), ValueError, "delay"),
    (lambda x: rpcover.estimate_dimension(x, delay=1, max_dimension=0), ValueError,
     "max_dimension"),
    (lambda x: rpcover.estimate_dimension(x, delay=1, theiler=0), ValueError, "theiler"),
    (lambda x: rpcover.estimate_dimension(x, delay=1, rtol=0), ValueError, "r_tol"),
    (lambda x: rpcover.estimate_dimension(x, delay=1, fnn_threshold=2), ValueError,
     "threshold"),
    (lambda x: rpcover.estimate_dimension(x, delay=1, norm="taxi"), ValueError, "taxi"),
    (lambda x: rpcover.estimate_dimension(x[:20], delay=5), ValueError, "too short"),
    # One step from 0 to 1: I(tau) falls at every delay, no minimum to take.
    (lambda x: rpcover.estimate_dimension(np.repeat([0.0, 1.0], 150)), ValueError,
     "give the delay"),
])
def test_bad_arguments_name_the_problem(henon, call, error, words):
    with pytest.raises(error, match=words):
        call(henon)
