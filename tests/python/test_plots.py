"""The dense plots: the worked example, the plain reference on seeded cases, and the size limit."""

import numpy as np
import pytest

import rpcover
from conftest import dense_plot


def test_worked_example_plot(worked_x, worked_plot):
    plot = rpcover.recurrence_plot(worked_x, eps=0.25)
    assert plot.dtype == np.bool_ and plot.shape == (14, 14)
    np.testing.assert_array_equal(plot, worked_plot)


@pytest.mark.parametrize("n", [1, 63, 64, 65, 130])
@pytest.mark.parametrize("dimension,delay,norm,le", [(1, 1, "euclidean", False),
                                                     (3, 2, "maximum", True),
                                                     (2, 4, "manhattan", False)])
def test_plots_equal_the_plain_reference(rng, n, dimension, delay, norm, le):
    # Integer-valued samples put many distances exactly at eps.
    x = rng.integers(0, 6, size=n + (dimension - 1) * delay).astype(float)
    y = rng.integers(0, 6, size=n + 7 + (dimension - 1) * delay).astype(float)
    z = rng.integers(0, 6, size=len(x)).astype(float)
    settings = dict(dimension=dimension, delay=delay, norm=norm, le=le, eps=2.0, threads=3)
    args = (dimension, delay, norm, le)
    np.testing.assert_array_equal(rpcover.recurrence_plot(x, **settings),
                                  dense_plot(x, x, 2.0, *args))
    np.testing.assert_array_equal(rpcover.cross_recurrence_plot(x, y, **settings),
                                  dense_plot(x, y, 2.0, *args))
    np.testing.assert_array_equal(rpcover.joint_recurrence_plot(x, z, **settings),
                                  dense_plot(x, x, 2.0, *args) & dense_plot(z, z, 2.0, *args))


def test_plot_and_measures_count_the_same_cells(henon):
    plot = rpcover.recurrence_plot(henon, dimension=2, rate=0.1, theiler=3)
    r = rpcover.rqa(henon, dimension=2, rate=0.1, theiler=3)
    outside = np.abs(np.subtract.outer(np.arange(r.n), np.arange(r.n))) >= 3
    assert plot[outside].sum() == r.recurrent


def test_a_plot_above_the_cell_limit_is_refused_before_any_work():
    x = np.zeros(1001)
    assert rpcover.recurrence_plot(x, eps=1, max_cells=1001 * 1001).all()
    with pytest.raises(ValueError, match=r"1001 x 1001 cells is above the limit of 1000000"):
        rpcover.recurrence_plot(x, eps=1, max_cells=10**6)
    with pytest.raises(ValueError, match="above the limit"):
        rpcover.recurrence_plot(np.zeros(30000), eps=1)
    with pytest.raises(ValueError, match="above the limit"):
        rpcover.cross_recurrence_plot(np.zeros(10), np.zeros(200), eps=1, max_cells=1999)
