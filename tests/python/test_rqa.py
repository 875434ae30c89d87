"""rpcover.rqa and its cross and joint forms: the worked example, the result object, and the
measures of windows, cross and joint plots against the plain plot."""

import math

import numpy as np
import pytest

import rpcover
from conftest import dense_plot, embedded


def test_worked_example_with_the_main_diagonal_left_out(worked_x):
    r = rpcover.rqa(worked_x, eps=0.25)
    assert (r.n, r.recurrent, r.cells) == (14, 56, 182)
    expected = {"RR": 56 / 182, "DET": 36 / 56, "L": 36 / 14, "Lmax": 6, "ENTR": 0.410116,
                "LAM": 42 / 56, "TT": 42 / 17, "Vmax": 3, "MRT": 73 / 17, "Wmax": 5}
    for name, value in expected.items():
        assert r[name] == pytest.approx(value, abs=5e-7), name
    assert r.DIV == pytest.approx(1 / 6)
    h = r.histograms
    assert h.diagonal.dtype == np.int64
    assert (h.diagonal[2:].sum(), (np.arange(len(h.diagonal)) * h.diagonal)[2:].sum()) == (14, 36)
    assert (h.vertical[2:].sum(), (np.arange(len(h.vertical)) * h.vertical)[2:].sum()) == (17, 42)
    assert (h.white.sum(), (np.arange(len(h.white)) * h.white).sum()) == (17, 73)


def test_worked_example_with_the_main_diagonal_kept(worked_x):
    r = rpcover.rqa(worked_x, eps=0.25, theiler=0)
    expected = {"RR": 70 / 196, "DET": 0.714286, "L": 3.333333, "Lmax": 14, "ENTR": 0.627705,
                "LAM": 0.871429, "TT": 2.772727}
    for name, value in expected.items():
        assert r[name] == pytest.approx(value, abs=5e-7), name


def test_result_reads_as_mapping_attributes_and_plain_data(worked_x):
    r = rpcover.rqa(worked_x, eps=0.25, lmin=3)
    assert list(r)[:2] == ["n", "eps"] and "rate" not in r and r.rate is None
    assert [k for k in r if k in rpcover.MEASURES] == list(rpcover.MEASURES)
    assert all(r[k] == getattr(r, k) for k in rpcover.MEASURES)
    assert r.parameters["lmin"] == 3 and r.parameters["comparison"] == "<"
    with pytest.raises(AttributeError):
        r.RR = 0
    plain = r.to_dict()
    assert plain["histograms"]["diagonal"] == r.histograms.diagonal.tolist()
    assert '"RR": ' in r.to_json()


def test_measures_without_a_denominator_are_nan():
    r = rpcover.rqa(np.arange(50.0), eps=0.5)  # no two samples closer than 1
    assert r.recurrent == 0 and r.RR == 0
    for name in ("DET", "L", "DIV", "ENTR", "LAM", "TT", "VENTR", "MRT", "WENTR"):
        assert math.isnan(r[name]), name
    assert r.Lmax == 0 and '"DET": null' in r.to_json()


def test_rate_reports_the_eps_and_the_rate_achieved(henon):
    r = rpcover.rqa(henon, dimension=2, rate=0.05)
    assert r.rate == pytest.approx(0.05, abs=0.01) and r["rate"] == r.rate
    assert r.parameters["target_rate"] == 0.05
    again = rpcover.rqa(henon, dimension=2, eps=r.eps)
    assert again.RR == r.RR


def test_eps_std_is_a_factor_of_the_standard_deviation(henon):
    assert rpcover.rqa(henon, eps_std=0.2).eps == pytest.approx(0.2 * np.std(henon), rel=3e-3)


def test_every_window_equals_the_measures_of_its_own_series(henon):
    w = rpcover.rqa(henon, eps=0.3, window=120, step=70)
    assert w.start.tolist() == [0, 70, 140, 210, 280]
    assert w.parameters["window"] == 120 and w.eps == 0.3 and w.rate is None
    for row, start in enumerate(w.start):
        alone = rpcover.rqa(henon[start:start + 120], eps=0.3)
        for name in rpcover.MEASURES:
            np.testing.assert_equal(w[name][row], alone[name], err_msg=name)
    assert len(w.rows()) == 5 and w.rows()[1]["start"] == 70
    assert len(w) == 5  # windows, not columns
    assert repr(w).startswith("WindowedRqaResult(windows=5, eps=")
    assert rpcover.rqa(henon, eps=0.3, window=100).start.tolist() == [0, 100, 200, 300]


@pytest.mark.parametrize("alias,norm", [("l2", "euclidean"), ("chebyshev", "maximum"),
                                        ("supremum", "maximum"), ("max", "maximum"),
                                        ("taxicab", "manhattan"), ("cityblock", "manhattan"),
                                        ("l1", "manhattan")])
def test_norms_are_taken_by_every_name_they_are_known_by(henon, alias, norm):
    settings = dict(dimension=2, delay=1, eps=0.3)
    named = rpcover.rqa(henon, norm=alias, **settings)
    canonical = rpcover.rqa(henon, norm=norm, **settings)
    for name in ("recurrent",) + rpcover.MEASURES:
        np.testing.assert_equal(named[name], canonical[name], err_msg=name)
    assert not np.array_equal(rpcover.recurrence_plot(henon, norm=alias, **settings),
                              rpcover.recurrence_plot(henon, norm="euclidean" if norm != "euclidean"
                                                      else "maximum", **settings))


@pytest.mark.parametrize("dimension,delay,norm", [(1, 1, "euclidean"), (3, 2, "maximum"),
                                                  (2, 5, "manhattan")])
def test_joint_and_cross_plots_of_a_series_with_itself_are_its_plot(henon, dimension, delay,
                                                                    norm):
    settings = dict(dimension=dimension, delay=delay, norm=norm, eps=0.4)
    alone = rpcover.rqa(henon, **settings)
    joint = rpcover.joint_rqa(henon, henon, **settings)
    cross = rpcover.cross_rqa(henon, henon, theiler=1, **settings)
    for name in ("n", "recurrent", "cells") + rpcover.MEASURES:
        np.testing.assert_equal(joint[name], alone[name], err_msg=name)
        np.testing.assert_equal(cross[name], alone[name], err_msg=name)
    assert joint.eps == (0.4, 0.4)


def test_cross_and_joint_recurrence_counts_follow_the_plain_plots(rng):
    x, y = rng.normal(size=150), rng.normal(size=120)
    cross = rpcover.cross_rqa(x, y, dimension=2, eps=0.5)
    assert cross.recurrent == dense_plot(x, y, 0.5, 2).sum() and cross.cells == 149 * 119
    y = rng.normal(size=150)
    joint = rpcover.joint_rqa(x, y, eps=0.6, theiler=0)
    assert joint.recurrent == (dense_plot(x, x, 0.6) & dense_plot(y, y, 0.6)).sum()


@pytest.mark.parametrize("theiler", [0, 3])
def test_cross_rate_is_searched_over_the_cross_plot(rng, theiler):
    x, y = rng.normal(size=90), rng.normal(size=70)
    r = rpcover.cross_rqa(x, y, dimension=2, rate=0.1, theiler=theiler)
    plot = dense_plot(x, y, r.eps, 2)
    i, j = np.indices(plot.shape)
    outside = np.abs(i - j) >= theiler
    assert r.rate == plot[outside].mean() == r.RR
    assert abs(r.rate - 0.1) < 0.01
    np.testing.assert_array_equal(
        rpcover.cross_recurrence_plot(x, y, dimension=2, rate=0.1, theiler=theiler), plot)


@pytest.mark.parametrize("kind", ["cross", "joint"])
def test_cross_and_joint_windows_are_the_measures_of_their_sub_plots(rng, kind):
    x, y = rng.normal(size=120), rng.normal(size=120)
    call = getattr(rpcover, kind + "_rqa")
    table = call(x, y, eps=0.6, window=50, step=20)
    assert list(table.start) == [0, 20, 40, 60]
    for row in table.rows():
        part = slice(row["start"], row["start"] + 50)
        alone = call(x[part], y[part], eps=0.6)
        for name in ("n", "recurrent", "cells") + rpcover.MEASURES:
            np.testing.assert_equal(row[name], alone[name], err_msg=name)
    assert table.parameters["plot"] == kind and table.parameters["window"] == 50


def test_several_columns_are_embedded_together(rng):
    xy = rng.normal(size=(200, 2))
    r = rpcover.rqa(xy, dimension=2, delay=3, eps=1.0, theiler=0)
    assert r.n == 197 and r.recurrent == dense_plot(xy, xy, 1.0, 2, 3).sum()


def test_a_theiler_window_beyond_the_series_is_the_whole_plot():
    x = np.sin(np.arange(100) * 0.3)
    wide = rpcover.rqa(x, eps=0.3, theiler=10**11)
    whole = rpcover.rqa(x, eps=0.3, theiler=100)
    assert math.isnan(wide["RR"]) and math.isnan(whole["RR"])
    assert rpcover.rqa(x, eps=3.0, theiler=99)["RR"] == 1


def test_rate_on_repeated_values_keeps_identical_vectors_recurrent():
    r = rpcover.rqa(np.array([0.0, 0, 0, 1, 0, 0, 0]), rate=0.05)
    assert r["RR"] > 0
    assert r.eps == 1.0


def test_a_rate_in_every_window_is_each_window_s_own_rate(rng):
    x = rng.normal(size=400) * np.linspace(1, 6, 400)  # widening: one eps would not do
    table = rpcover.rqa(x, rate=0.05, window=150, step=125, window_rate=True, theiler=2)
    assert list(table.start) == [0, 125, 250]
    assert len(set(table.eps)) == 3 and table.parameters["window_rate"] is True
    for row in table.rows():
        alone = rpcover.rqa(x[row["start"]:row["start"] + 150], rate=0.05, theiler=2)
        assert (row["eps"], row["rate"], row["RR"]) == (alone.eps, alone.rate, alone.RR)
    assert "eps" not in table.to_dict() and "eps" in table.to_dict()["windows"][0]
    with pytest.raises(ValueError, match="window_rate needs rate"):
        rpcover.rqa(x, eps=0.1, window=100, window_rate=True)
    with pytest.raises(ValueError, match="window_rate needs window"):
        rpcover.rqa(x, rate=0.1, window_rate=True)


@pytest.mark.parametrize("theiler", [0, 1, 3])
def test_diagonal_measures_follow_the_plain_plot(rng, theiler):
    x = rng.integers(0, 4, size=131).astype(float)  # ties exactly at eps
    r = rpcover.rqa(x, eps=1, dimension=2, theiler=theiler)
    plot = dense_plot(x, x, 1, dimension=2)
    n = len(plot)
    rates = np.array([np.diagonal(plot, k).mean() for k in range(n)])
    assert np.isnan(r.diagonal_rates[:theiler]).all()
    np.testing.assert_allclose(r.diagonal_rates[theiler:], rates[theiler:], rtol=1e-12)
    kept = (n - theiler) - (n - theiler) // 10
    ks = np.arange(theiler, theiler + kept)
    assert r.TREND == pytest.approx(np.polyfit(ks, rates[ks], 1)[0], rel=1e-9, abs=1e-15)
    assert r.RATIO == pytest.approx(r.DET / r.RR)
    assert r.W_div == pytest.approx(1 / r.Wmax)
    assert r.NMPRT == r.histograms.white.max() and isinstance(r.NMPRT, int)


@pytest.mark.parametrize("norm", ["euclidean", "maximum", "manhattan"])
def test_scaled_thresholds_are_fractions_of_the_plain_distances(rng, norm):
    x = rng.integers(0, 5, size=(97, 2)).astype(float)
    v = embedded(x, dimension=2)
    diff = np.abs(v[:, None, :] - v[None, :, :])
    d = {"euclidean": np.sqrt((diff ** 2).sum(-1)), "maximum": diff.max(-1),
         "manhattan": diff.sum(-1)}[norm]
    far = np.abs(np.subtract.outer(np.arange(len(v)), np.arange(len(v)))) >= 2
    by_max = rpcover.rqa(x, dimension=2, norm=norm, theiler=2, eps_max=0.3)
    assert by_max.eps == pytest.approx(0.3 * d[far].max(), rel=1e-15)
    assert by_max.parameters["eps_max"] == 0.3 and "rate" not in by_max
    by_mean = rpcover.rqa(x, dimension=2, norm=norm, theiler=2, eps_mean=0.5)
    assert by_mean.eps == pytest.approx(0.5 * d[far].mean(), rel=1e-12)
    assert by_mean.RR == pytest.approx((d[far] < by_mean.eps).mean(), abs=0)


def test_normalize_z_scores_each_column(rng):
    x = np.column_stack([rng.normal(size=200), 1000 + 50 * rng.normal(size=200)])
    z = (x - x.mean(axis=0)) / x.std(axis=0)
    mine = rpcover.rqa(x, eps=0.4, dimension=2, normalize=True)
    plain = rpcover.rqa(z, eps=0.4, dimension=2)
    for name in rpcover.MEASURES:
        assert mine[name] == pytest.approx(plain[name], rel=1e-9, nan_ok=True), name
    assert mine.parameters["normalize"] == "z-score"
    assert rpcover.rqa(x, eps_std=0.3, normalize=True).eps == pytest.approx(0.3)
    plot = rpcover.recurrence_plot(x, eps_mean=0.2, normalize=True)
    assert plot.shape == (200, 200) and plot.dtype == bool
    with pytest.raises(ValueError, match="no deviation"):
        rpcover.rqa(np.ones(30), eps=1, normalize=True)
    with pytest.raises(ValueError, match="give exactly one of"):
        rpcover.rqa(x, eps=1, eps_max=0.1)
