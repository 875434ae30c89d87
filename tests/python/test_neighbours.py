"""The plot of a fixed amount of neighbours against a numpy reference: every column j holds the
K vectors nearest v_j outside the Theiler window, ties to the lower index."""

import numpy as np
import pytest

import rpcover


def embedded(x, dimension, delay):
    n = len(x) - (dimension - 1) * delay
    return np.stack([x[k * delay:k * delay + n] for k in range(dimension)], axis=1)


def reference_plot(x, k, dimension=1, delay=1, norm="euclidean", theiler=1):
    v = embedded(np.asarray(x, dtype=float), dimension, delay)
    gaps = np.abs(v[:, None, :] - v[None, :, :])
    if norm == "euclidean":
        d = (gaps ** 2).sum(axis=2)
    elif norm == "maximum":
        d = gaps.max(axis=2)
    else:
        d = gaps.sum(axis=2)
    n = len(v)
    index = np.arange(n)
    plot = np.zeros((n, n), dtype=bool)
    for j in range(n):
        allowed = index[np.abs(index - j) >= theiler]
        # Sorted by distance, then by index.
        order = allowed[np.lexsort((allowed, d[allowed, j]))]
        plot[order[:k], j] = True
    return plot


@pytest.mark.parametrize("norm", ["euclidean", "maximum", "manhattan"])
@pytest.mark.parametrize("theiler", [0, 1, 4])
def test_plot_and_measures_equal_the_reference(rng, norm, theiler):
    # Integer values: many equal distances, so the tie rule decides.
    x = rng.integers(0, 5, size=131).astype(float)
    want = reference_plot(x, 7, dimension=2, norm=norm, theiler=theiler)
    got = rpcover.recurrence_plot(x, dimension=2, norm=norm, neighbours=7, theiler=theiler)
    assert np.array_equal(got, want)
    assert (got.sum(axis=0) == 7).all()
    r = rpcover.rqa(x, dimension=2, norm=norm, neighbours=7, theiler=theiler, lmin=2, vmin=2)
    given = rpcover.rqa_of_plot(want, theiler=theiler)
    for name in rpcover.MEASURES:
        assert r[name] == pytest.approx(given[name], nan_ok=True, rel=1e-12), name
    assert r.neighbours == 7 and "eps" not in r


def test_local_rate_rounds_half_away_from_zero(rng):
    x = rng.normal(size=200)  # 200 vectors: 0.0125 * 200 = 2.5 rounds to 3
    r = rpcover.rqa(x, local_rate=0.0125)
    assert r.neighbours == 3 and r.recurrent == 3 * 200
    assert r.parameters["local_rate"] == 0.0125
    plot = rpcover.recurrence_plot(x, local_rate=0.0125)
    assert np.array_equal(plot, reference_plot(x, 3))


def test_picture_of_the_plot_marks_its_neighbours(rng):
    x = rng.normal(size=90)
    image = rpcover.plot_image(x, neighbours=4, theiler=2, size=90)
    plot = reference_plot(x, 4, theiler=2)
    # Cell (i, j) at column i, row n - 1 - j: black where i is a neighbour of column j.
    assert np.array_equal(image == 0, plot.T[::-1, :])


def test_cover_of_the_plot_counts_its_columns(rng):
    x = rng.normal(size=300)
    c = rpcover.cover(x, neighbours=5, trials=30, inputs=4, seed=2)
    same_again = rpcover.cover(x, neighbours=5, trials=30, inputs=4, seed=2, threads=1)
    assert c.neighbours == 5 and c.mean_error == same_again.mean_error
    assert c.mean_error > 0


@pytest.mark.parametrize("kwargs, error, says", [
    (dict(neighbours=0), ValueError, "not a whole number of neighbours"),
    (dict(neighbours=1.5), ValueError, "not a whole number of neighbours"),
    (dict(neighbours=True), TypeError, "neighbours must be a real number"),
    (dict(neighbours=50), ValueError, "below the 50 vectors"),
    (dict(neighbours=48, theiler=2), ValueError, "exceed the 47 vectors"),
    (dict(local_rate=0.0), ValueError, "not a local rate in (0, 1)"),
    (dict(local_rate=1.0), ValueError, "not a local rate in (0, 1)"),
    (dict(local_rate=0.001), ValueError, "rounds to no neighbour"),
    (dict(neighbours=3, rate=0.1), ValueError, "give exactly one of"),
    (dict(neighbours=3, window=10), ValueError, "not with window"),
])
def test_bad_amounts_are_refused(rng, kwargs, error, says):
    with pytest.raises(error, match=says.replace("(", r"\(").replace(")", r"\)")):
        rpcover.rqa(rng.normal(size=50), **kwargs)
