"""rpcover.rqa_of_plot: a plot brought as a matrix measures as rqa() measures its own, and an
asymmetric one has its lines counted on the whole matrix."""

import math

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


def _diagonal_lines(R, theiler):
    """Returns {length: count} of the maximal runs along every diagonal |j - i| >= theiler."""
    n = R.shape[0]
    lines = {}
    for k in range(-(n - 1), n):
        if abs(k) < theiler:
            continue
        run = 0
        for v in list(np.diagonal(R, k)) + [False]:
            if v:
                run += 1
            elif run:
                lines[run] = lines.get(run, 0) + 1
                run = 0
    return lines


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
