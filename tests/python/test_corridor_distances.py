"""The corridor threshold and the unthresholded plot: against numpy's own distances."""

import numpy as np
import pytest

import rpcover
from conftest import dense_plot, embedded


def numpy_distances(x, dimension=1, delay=1, norm="euclidean"):
    """Every distance by numpy, the Euclidean one as the square root of the squared sum."""
    a = embedded(x, dimension, delay)
    diff = a[:, None, :] - a[None, :, :]
    if norm == "euclidean":
        return np.sqrt((diff * diff).sum(axis=2))
    if norm == "maximum":
        return np.abs(diff).max(axis=2)
    return np.abs(diff).sum(axis=2)


@pytest.mark.parametrize("n", [1, 63, 64, 65, 130])
@pytest.mark.parametrize("dimension,delay,norm,le", [(1, 1, "euclidean", False),
                                                     (3, 2, "maximum", True),
                                                     (2, 4, "manhattan", False),
                                                     (2, 1, "euclidean", True)])
def test_corridor_plot_is_outer_and_not_inner(rng, n, dimension, delay, norm, le):
    # Integer samples put many distances exactly on both edges.
    x = rng.integers(0, 6, size=n + (dimension - 1) * delay).astype(float)
    args = (dimension, delay, norm, le)
    want = dense_plot(x, x, 3.0, *args) & ~dense_plot(x, x, 1.0, *args)
    settings = dict(dimension=dimension, delay=delay, norm=norm, le=le, threads=3)
    np.testing.assert_array_equal(rpcover.recurrence_plot(x, corridor=(1, 3), **settings), want)
    r = rpcover.rqa(x, corridor=(1.0, 3.0), theiler=0, **settings)
    assert r.recurrent == want.sum()
    assert r.eps == 3.0 and r.parameters["eps_in"] == 1.0
    assert r.parameters["threshold"] == "corridor"
    if n > 1:  # the cover needs two vectors
        c = rpcover.cover(x, corridor=(1.0, 3.0), trials=20, inputs=3, **settings)
        assert c.eps == 3.0 and c.parameters["eps_in"] == 1.0


def test_corridor_leaves_out_the_main_diagonal_above_zero():
    x = np.arange(10.0)
    assert not rpcover.recurrence_plot(x, corridor=(0.5, 2)).diagonal().any()
    assert rpcover.recurrence_plot(x, corridor=(0, 2)).diagonal().all()
    assert not rpcover.recurrence_plot(x, corridor=(0, 2), le=True).diagonal().any()


@pytest.mark.parametrize("corridor,error", [((2, 1), ValueError), ((1, 1), ValueError),
                                            ((-1, 1), ValueError), ((0, float("inf")), ValueError),
                                            ((1,), TypeError), ("0:1", TypeError),
                                            (("a", 1), TypeError)])
def test_bad_corridors_are_refused(corridor, error):
    with pytest.raises(error, match="corridor"):
        rpcover.rqa(np.arange(10.0), corridor=corridor)


def test_corridor_is_one_of_the_thresholds():
    with pytest.raises(ValueError, match="exactly one"):
        rpcover.rqa(np.arange(10.0), eps=1.0, corridor=(0, 1))


@pytest.mark.parametrize("dimension,delay,norm", [(1, 1, "euclidean"), (3, 2, "maximum"),
                                                  (2, 3, "manhattan"), (4, 1, "euclidean")])
def test_distance_matrix_equals_numpy(rng, dimension, delay, norm):
    x = rng.normal(size=(120, 2))
    d = rpcover.distance_matrix(x, dimension=dimension, delay=delay, norm=norm, threads=3)
    assert d.dtype == np.float64 and d.shape == (120 - (dimension - 1) * delay,) * 2
    want = np.zeros_like(d)
    for c in range(2):  # columns are embedded alike and joined per vector
        a = embedded(x[:, c], dimension, delay)
        diff = a[:, None, :] - a[None, :, :]
        want = want + (diff * diff).sum(axis=2) if norm == "euclidean" else (
            np.maximum(want, np.abs(diff).max(axis=2)) if norm == "maximum"
            else want + np.abs(diff).sum(axis=2))
    if norm == "euclidean":
        want = np.sqrt(want)
    np.testing.assert_allclose(d, want, rtol=1e-12, atol=1e-15)
    np.testing.assert_array_equal(np.diag(d), 0)


def test_distance_matrix_refuses_large_series():
    with pytest.raises(ValueError, match="max_cells"):
        rpcover.distance_matrix(np.arange(101.0), max_cells=100 * 100)
    assert rpcover.distance_matrix(np.arange(100.0), max_cells=100 * 100).shape == (100, 100)


def test_distance_image_block_means_by_hand():
    # 0, 1, 2, 3 in blocks of two: the means of the four blocks are 0.5, 2, 2, 0.5, so the
    # grey of each is 255 * mean / 2; the block of rows 0-1, columns 0-1 is at the bottom left.
    picture = rpcover.distance_image(np.array([0.0, 1, 2, 3]), size=2)
    np.testing.assert_array_equal(picture, [[255, 64], [64, 255]])


def test_distance_image_one_pixel_a_cell_is_the_scaled_matrix(rng):
    x = rng.normal(size=50)
    d = numpy_distances(x, 2, 3)
    picture = rpcover.distance_image(x, dimension=2, delay=3, size=d.shape[0])
    want = np.rint(255 * d / d.max())[:, ::-1].T  # cell (i, j) in column i, row n - 1 - j
    np.testing.assert_array_equal(picture, want)
