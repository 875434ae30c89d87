"""rpcover.rqa_of_plot: a plot brought as a matrix measures as rqa() measures its own, and an
asymmetric one has its lines counted on the whole matrix."""

import math
import re
import subprocess

import numpy as np
import pytest

import rpcover


def _same_measures(got, want):
    for name in rpcover.MEASURES + ("n", "recurrent", "cells"):
        g, w = got[name], want[name]
        assert (math.isnan(g) and math.isnan(w)) or g == w, name
    for name in ("diagonal", "vertical", "white"):
        assert np.array_equal(getattr(got.histograms, name), getattr(want.histograms, name)), name


@pytest.mark.parametrize("seed", [1, 2])
@pytest.mark.parametrize("integer", [False, True])
def test_own_plot_gives_the_measures_of_rqa(seed, integer):
    rng = np.random.default_rng(seed)
    x = rng.integers(0, 4, 140).astype(float) if integer else rng.normal(size=140)
    settings = dict(dimension=2, delay=2, eps=1.0 if integer else 0.6, le=integer)
    R = rpcover.recurrence_plot(x, **settings)
    for theiler, lmin, vmin in [(0, 2, 2), (1, 2, 3), (3, 1, 2), (5, 4, 1)]:
        want = rpcover.rqa(x, theiler=theiler, lmin=lmin, vmin=vmin, **settings)
        for given in (R, R.astype(np.int32)):
            got = rpcover.rqa_of_plot(given, theiler=theiler, lmin=lmin, vmin=vmin)
            _same_measures(got, want)
            assert got.eps is None


def _runs(sequences):
    """Returns {length: count} of the maximal runs of true values in the sequences."""
    lines = {}
    for sequence in sequences:
        run = 0
        for v in list(sequence) + [False]:
            if v:
                run += 1
            elif run:
                lines[run] = lines.get(run, 0) + 1
                run = 0
    return lines


def _diagonal_lines(R, theiler):
    """Returns {length: count} of the maximal runs along every diagonal |j - i| >= theiler."""
    n = R.shape[0]
    return _runs(np.diagonal(R, k) for k in range(-(n - 1), n) if abs(k) >= theiler)


def test_asymmetric_plot_counts_lines_on_both_triangles():
    rng = np.random.default_rng(7)
    R = rng.random((70, 70)) < 0.4
    R[5:20, 30:45] |= np.eye(15, dtype=bool)  # a long line above the main diagonal only
    assert not np.array_equal(R, R.T)
    for theiler in (0, 1, 4):
        got = rpcover.rqa_of_plot(R, theiler=theiler, lmin=2)
        lines = _diagonal_lines(R, theiler)
        h = got.histograms.diagonal
        assert {length: int(h[length]) for length in np.flatnonzero(h)} == lines
        outside = np.abs(np.subtract.outer(np.arange(70), np.arange(70))) >= theiler
        recurrent = int(R[outside].sum())
        assert got.recurrent == recurrent
        on_lines = sum(length * count for length, count in lines.items() if length >= 2)
        assert got.DET == pytest.approx(on_lines / recurrent, rel=1e-12)


@pytest.mark.parametrize("R, error, words", [
    (np.zeros((3, 4), bool), ValueError, "square"),
    (np.zeros((2, 2, 2), bool), ValueError, "2-D"),
    (np.array([[0, 2], [1, 0]]), ValueError, "0 and 1"),
    (np.zeros((2, 2)), TypeError, "bool"),
])
def test_bad_matrices_are_refused(R, error, words):
    with pytest.raises(error, match=words):
        rpcover.rqa_of_plot(R)


def _saved(folder, name, array, version=None):
    """Writes array as numpy writes an .npy file (np.save, or write_array for a version)."""
    path = folder / name
    if version is None:
        np.save(path, array, allow_pickle=array.dtype == object)
    else:
        with open(path, "wb") as f:
            np.lib.format.write_array(f, array, version=version)
    return path


def test_npy_files_read_back_and_measure_in_the_command(command, tmp_path):
    rng = np.random.default_rng(11)
    R = rng.random((67, 67)) < 0.3
    R[3:30, 35:62] |= np.eye(27, dtype=bool)  # asymmetric: a line above the diagonal only
    want = rpcover.rqa_of_plot(R, theiler=2, lmin=3)
    layouts = [
        ("bool.npy", R, None), ("uint8.npy", R.astype(np.uint8), None),
        ("int64.npy", R.astype(np.int64), None), ("big.npy", R.astype(">i4"), None),
        ("big_u2.npy", R.astype(">u2"), None), ("fortran.npy", np.asfortranarray(R), None),
        ("fortran_big.npy", np.asfortranarray(R.astype(">i2")), None),
        ("v2.npy", R, (2, 0)), ("v3.npy", R.astype(np.int8), (3, 0)),
    ]
    for name, array, version in layouts:
        path = _saved(tmp_path, name, array, version)
        assert np.array_equal(rpcover.read_plot(path), R), name
        document = command.json("rqa-plot", path, "-w", 2, "--lmin", 3)
        for measure in rpcover.MEASURES:
            w = want[measure]
            g = math.nan if document[measure] is None else document[measure]
            assert (math.isnan(g) and math.isnan(w)) or g == w, (name, measure)
        assert document["n"] == 67 and document["parameters"]["format"] == "npy"


@pytest.mark.parametrize("array, words", [
    (np.zeros((3, 3), dtype=object), "object array"),
    (np.zeros((3, 3)), "not bool or integer"),
    (np.zeros(9, dtype=bool), "2-D"),
    (np.array([[0, 2], [1, 0]], dtype=np.int16), "element [0, 1] is neither 0 nor 1"),
    (np.zeros((3, 4), dtype=bool), "must be square"),
])
def test_bad_npy_files_are_one_line_and_status_1(command, tmp_path, array, words):
    path = _saved(tmp_path, "bad.npy", array)
    done = subprocess.run([str(command.program), "rqa-plot", str(path)], capture_output=True,
                          text=True, check=False)
    assert done.returncode == 1 and done.stdout == ""
    assert done.stderr.count("\n") == 1 and words in done.stderr, done.stderr
    assert done.stderr.startswith(str(path) + ": ")
    if "square" not in words:
        with pytest.raises(ValueError, match=re.escape(words)):
            rpcover.read_plot(path)


def test_truncated_npy_is_refused(tmp_path):
    path = _saved(tmp_path, "whole.npy", np.eye(50, dtype=bool))
    data = path.read_bytes()
    cut = tmp_path / "cut.npy"
    cut.write_bytes(data[:-7])
    with pytest.raises(ValueError, match=r"needs 2500 bytes of data, the file holds 2493 \(trunc"):
        rpcover.read_plot(cut)


def test_packing_keeps_every_cell_of_any_layout():
    # Views with strides, Fortran order and widths around byte and word edges pack alike.
    rng = np.random.default_rng(3)
    for n in (1, 7, 8, 9, 63, 64, 65, 129):
        R = rng.random((n, 2 * n)) < 0.5
        square = R[:, ::2]
        for given in (square, np.asfortranarray(square), square.astype(np.uint8)):
            got = rpcover.rqa_of_plot(given, theiler=0, lmin=1, vmin=1)
            assert got.recurrent == int(square.sum()), n
            for name, lines in (("diagonal", _diagonal_lines(square, 0)),
                                ("vertical", _runs(square.T))):
                h = getattr(got.histograms, name)
                assert {length: int(h[length]) for length in np.flatnonzero(h)} == lines, (n, name)
