"""The package and the rpcover command give the same numbers on the same data."""

import json
import math

import numpy as np
import pytest

import rpcover


def same(python_value, json_value, name):
    if json_value is None:
        assert math.isnan(python_value), name
    else:
        assert python_value == json_value, name


RQA_SETTINGS = [
    dict(eps=0.3),
    dict(dimension=3, delay=2, norm="maximum", eps=0.4, le=True, theiler=2, lmin=3, vmin=1),
    dict(dimension=2, norm="manhattan", eps_std=0.3),
    dict(dimension=2, rate=0.05),
    dict(dimension=2, neighbours=12, theiler=3),
    dict(dimension=3, delay=2, norm="maximum", local_rate=0.02),
]


def option_args(settings):
    """Returns the command-line options of the keyword arguments."""
    args = []
    for key, value in settings.items():
        if value is True:
            args.append("--" + key.replace("_", "-"))
        else:
            args += ["--" + key.replace("_", "-"), value]
    return args


@pytest.mark.parametrize("settings", RQA_SETTINGS)
def test_rqa_equals_the_commands_json(command, henon, settings):
    path = command.write("henon.txt", henon)
    document = command.json("rqa", *option_args(settings), path)
    r = rpcover.rqa(henon, **settings)
    for key in ("n", "eps", "rate", "neighbours") + rpcover.MEASURES:
        if key in document or key in r:
            same(r[key], document[key], key)
    for key, value in r.parameters.items():
        assert document["parameters"][key] == value, key


def test_windowed_rqa_equals_the_commands_json(command, henon):
    path = command.write("henon.txt", henon)
    document = command.json("rqa", "--eps", 0.3, "--window", 100, "--step", 60, path)
    w = rpcover.rqa(henon, eps=0.3, window=100, step=60)
    rows = document["windows"]
    assert len(rows) == len(w.start) and document["parameters"]["step"] == 60
    for row, mine in zip(rows, w.rows()):
        for key in ("start", "n") + rpcover.MEASURES:
            same(mine[key], row[key], key)


@pytest.mark.parametrize("settings", [dict(eps=0.05),
                                      dict(eps=0.1, inputs=8, trials=50, seed=3,
                                           exclude_target=True, dimension=2),
                                      dict(neighbours=9, inputs=8, trials=50, dimension=2)])
def test_cover_equals_the_commands_json(command, settings):
    x = rpcover.generate("logistic", 800)
    path = command.write("logistic.txt", x)
    document = command.json("cover", *option_args(settings), path)
    r = rpcover.cover(x, **settings)
    for key in ("n", "eps", "neighbours", "mean_error", "mean_error_over_n", "standard_error",
                "trials", "inputs", "seed"):
        if key in document or key in r:
            same(r[key], document[key], key)


def test_several_columns_equal_the_commands(command, rng):
    xy = rng.normal(size=(300, 2))
    path = command.write("xy.txt", xy)
    document = command.json("rqa", "-c", 1, "-c", 2, "--eps", 0.9, path)
    r = rpcover.rqa(xy, eps=0.9)
    for key in rpcover.MEASURES:
        same(r[key], document[key], key)


def side_table(command, series, option, table):
    """Returns the rows of the table the command's rqa (eps 0.2, m = 2) writes to `option`."""
    path = command.write("series.txt", series)
    side = command.folder / f"{table}.json"
    command.run("rqa", "--eps", 0.2, "--dimension", 2, option, side, "-f", "json", path)
    return json.loads(side.read_text())[table]


def test_histograms_equal_the_commands(command, henon):
    rows = side_table(command, henon, "--histograms", "histograms")
    h = rpcover.rqa(henon, eps=0.2, dimension=2).histograms
    for kind in ("diagonal", "vertical", "white"):
        counts = np.zeros(len(rows) + 1, dtype=np.int64)
        for row in rows:
            counts[row["length"]] = row[kind]
        mine = np.zeros(len(rows) + 1, dtype=np.int64)
        mine[:min(len(h[kind]), len(mine))] = h[kind][:len(mine)]
        assert h[kind][len(mine):].sum() == 0, kind
        np.testing.assert_array_equal(mine, counts, err_msg=kind)


def test_diagonal_rates_equal_the_commands(command, henon):
    rows = side_table(command, henon, "--diagonal-rates", "diagonals")
    mine = rpcover.rqa(henon, eps=0.2, dimension=2).diagonal_rates
    assert [row["k"] for row in rows] == list(range(len(mine)))
    theirs = np.array([np.nan if row["RR"] is None else row["RR"] for row in rows])
    np.testing.assert_array_equal(mine, theirs)


@pytest.mark.parametrize("settings", [
    dict(dimension=2, eps=0.3, size=1000),  # one pixel a cell
    dict(rate=0.1, size=37),  # blocks, the last ones smaller
    dict(dimension=2, norm="manhattan", le=True, eps_std=0.4, size=64),
])
def test_plot_image_equals_the_pixels_of_the_commands_png(command, henon, settings):
    image = pytest.importorskip("PIL.Image")
    path = command.write("henon.txt", henon)
    png = command.folder / "plot.png"
    command.run("plot", *option_args(settings), "-o", png, path)
    mine = rpcover.plot_image(henon, **settings)
    assert mine.dtype == np.uint8 and mine.shape[0] == mine.shape[1]
    np.testing.assert_array_equal(mine, np.asarray(image.open(png)))


@pytest.mark.parametrize("settings", [dict(dimension=2, eps=0.3, betweenness=True),
                                      dict(norm="maximum", rate=0.05, le=True, theiler=4)])
def test_network_equals_the_commands_json_and_nodes(command, henon, settings):
    path = command.write("henon.txt", henon)
    nodes = command.folder / "nodes.json"
    document = command.json("network", *option_args(settings), "--nodes", nodes, path)
    r = rpcover.network(henon, **settings)
    for key in ("n", "eps", "rate") + rpcover.NETWORK_MEASURES:
        if key in document or key in r:
            same(r[key], document[key], key)
    for key, value in r.parameters.items():
        assert document["parameters"][key] == value, key
    assert json.loads(nodes.read_text())["nodes"] == r.nodes.rows()
