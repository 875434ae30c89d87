"""Missing samples (NaN) with missing="exclude": the vectors that read one are left out of every
cell, as the command does with --missing exclude; without it a NaN is refused as before."""

import math

import numpy as np
import pytest

import rpcover


def gapped(henon, every=37):
    x = np.array(henon, dtype=float)
    x[5::every] = np.nan
    return x


def kept_pairs(x, dimension, delay, theiler):
    """The cells outside the Theiler window whose two vectors read no NaN."""
    n = len(x) - (dimension - 1) * delay
    kept = np.array([not np.isnan(x[j:j + dimension * delay:delay]).any() for j in range(n)])
    i, j = np.meshgrid(np.arange(n), np.arange(n), indexing="ij")
    return int((kept[i] & kept[j] & (np.abs(i - j) >= theiler)).sum()), int((~kept).sum())


@pytest.mark.parametrize("settings", [dict(eps=0.3), dict(dimension=2, delay=3, rate=0.05),
                                      dict(dimension=2, eps_mean=0.2, theiler=3),
                                      dict(eps_std=0.3, normalize=True)])
def test_exclude_equals_the_commands_json(command, henon, settings):
    x = gapped(henon)
    path = command.write("gaps.txt", x)  # NaN written "nan", a missing sample there
    options = []
    for key, value in settings.items():
        options += ["--" + key.replace("_", "-")] + ([] if value is True else [value])
    document = command.json("rqa", *options, "--missing", "exclude", path)
    r = rpcover.rqa(x, missing="exclude", **settings)
    for key in ("n", "eps", "excluded_vectors") + rpcover.MEASURES:
        assert (math.isnan(r[key]) if document[key] is None else r[key] == document[key]), key
    assert r.parameters == {k: document["parameters"][k] for k in r.parameters}
    assert r.parameters["missing_samples"] == int(np.isnan(x).sum())
    cells, excluded = kept_pairs(x, settings.get("dimension", 1), settings.get("delay", 1),
                                 settings.get("theiler", 1))
    assert (r.cells, r.excluded_vectors) == (cells, excluded)
    assert r.RR == r.recurrent / cells


def test_windows_report_their_own_excluded_vectors(command, henon):
    x = gapped(henon, 23)
    path = command.write("gaps.txt", x)
    for extra in ([], ["--window-rate"]):
        rows = command.json("rqa", "--rate", 0.1, "--window", 80, "--step", 50, *extra,
                            "--missing", "exclude", path)["windows"]
        w = rpcover.rqa(x, rate=0.1, window=80, step=50, window_rate=bool(extra),
                        missing="exclude")
        assert [row["excluded_vectors"] for row in rows] == list(w["excluded_vectors"])
        for row, mine in zip(rows, w.rows()):
            for key in ("start", "n", "eps") + rpcover.MEASURES:
                if key in mine:
                    assert (math.isnan(mine[key]) if row[key] is None
                            else mine[key] == row[key]), key


@pytest.mark.parametrize("settings", [dict(dimension=2, eps=0.3, size=1000),  # a pixel a cell
                                      dict(rate=0.1, size=37),  # blocks of kept cells
                                      dict(eps_max=0.2, theiler=3, size=64)])
def test_plot_image_exclude_equals_the_commands_png(command, henon, settings):
    image = pytest.importorskip("PIL.Image")
    x = gapped(henon)
    path = command.write("gaps.txt", x)
    png = command.folder / "plot.png"
    options = []
    for key, value in settings.items():
        options += ["--" + key.replace("_", "-"), value]
    command.run("plot", *options, "--missing", "exclude", "-o", png, path)
    mine = rpcover.plot_image(x, missing="exclude", **settings)
    np.testing.assert_array_equal(mine, np.asarray(image.open(png)))
    if settings["size"] >= len(x):  # whole pixels a cell: the left-out vectors' cells are grey
        assert (mine == 192).any()


def test_without_gaps_exclude_is_the_classic_result(henon):
    plain = rpcover.rqa(henon, dimension=2, rate=0.05)
    asked = rpcover.rqa(henon, dimension=2, rate=0.05, missing="exclude")
    assert asked.excluded_vectors == 0 and "excluded_vectors" not in plain
    for key in ("eps", "rate", "recurrent", "cells") + rpcover.MEASURES:
        assert (math.isnan(plain[key]) and math.isnan(asked[key])) or plain[key] == asked[key], key


@pytest.mark.parametrize("call", [
    lambda x, y: rpcover.cross_rqa(x, y, eps=0.3),
    lambda x, y: rpcover.cross_rqa(x, y, rate=0.1, window=100),
    lambda x, y: rpcover.cross_recurrence_plot(x, y, eps=0.3),
    lambda x, y: rpcover.joint_rqa(x, y, eps=0.3),
    lambda x, y: rpcover.joint_rqa(x, y, rate=0.1, window=100),
    lambda x, y: rpcover.joint_recurrence_plot(x, y, eps=0.3),
    lambda x, y: rpcover.network(x, y, eps=0.3),
], ids=["cross", "cross-windows", "cross-plot", "joint", "joint-windows", "joint-plot",
        "joint-network"])
@pytest.mark.parametrize("bad", [np.nan, np.inf, -np.inf])
@pytest.mark.parametrize("series", ["x", "y"])
def test_a_sample_that_is_not_finite_is_named_by_its_series(henon, call, bad, series):
    x, y = henon.copy(), henon[::-1].copy()
    (x if series == "x" else y)[5] = bad
    with pytest.raises(ValueError, match=f"^{series}: column 1, index 5 is not finite$"):
        call(x, y)


def test_the_first_series_is_named_first_and_a_column_by_its_number(henon):
    y = np.column_stack([henon, henon[::-1]])
    y[3, 1] = np.nan
    x = y.copy()
    x[9, 0] = np.inf
    with pytest.raises(ValueError, match=r"^x: column 1, index 9 is not finite$"):
        rpcover.cross_rqa(x, y, eps=0.3)
    with pytest.raises(ValueError, match=r"^y: column 2, index 3 is not finite$"):
        rpcover.joint_rqa(np.nan_to_num(x, posinf=0), y, eps=0.3)


@pytest.mark.parametrize("call, message", [
    (lambda x: rpcover.rqa(x, eps=0.3), "column 1, index 5 is not finite"),
    (lambda x: rpcover.rqa(x, eps=0.3, missing="reject"), "column 1, index 5 is not finite"),
    (lambda x: rpcover.rqa(x, eps=0.3, missing="drop"), "missing: 'drop' is not"),
    (lambda x: rpcover.rqa(x, eps=0.3, missing="exclude", surrogates=9),
     "not available with surrogates"),
    (lambda x: rpcover.rqa(x, neighbours=3, missing="exclude"),
     "not available with neighbours"),
    (lambda x: rpcover.rqa(np.where(np.isnan(x), np.inf, x), eps=0.3, missing="exclude"),
     "column 1, index 5 is not finite"),
    (lambda x: rpcover.plot_image(x, eps=0.3), "column 1, index 5 is not finite"),
    (lambda x: rpcover.plot_image(x, eps=0.3, missing="drop"), "missing: 'drop' is not"),
    (lambda x: rpcover.plot_image(x, neighbours=3, missing="exclude"),
     "not available with neighbours"),
    # a plot of two series has no missing samples to leave out: a NaN in either is refused
    (lambda x: rpcover.cross_rqa(x, x, eps=0.3), "x: column 1, index 5 is not finite"),
    (lambda x: rpcover.cross_rqa(np.nan_to_num(x), x, eps=0.3),
     "y: column 1, index 5 is not finite"),
    (lambda x: rpcover.joint_rqa(np.nan_to_num(x), x, rate=0.1),
     "y: column 1, index 5 is not finite"),
    (lambda x: rpcover.cross_rqa(x, x, eps=0.3, missing="exclude"),
     'missing: "exclude" is not available with cross plots'),
    (lambda x: rpcover.joint_rqa(x, x, eps=0.3, missing="exclude"),
     'missing: "exclude" is not available with joint plots'),
    (lambda x: rpcover.cross_rqa(x, x, eps=0.3, missing="drop"), "missing: 'drop' is not"),
])
def test_refusals(henon, call, message):
    with pytest.raises(ValueError, match=message):
        call(gapped(henon))
