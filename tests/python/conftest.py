"""Shared fixtures of the Python package tests: the RQA worked example, seeded series, a plain
dense reference of the recurrence plot, and the built rpcover command."""

import json
import os
import pathlib
import subprocess

import numpy as np
import pytest

# The worked example of the recurrence measures (m = 1, eps = 0.25, Euclidean, strict).
WORKED_X = [0, 0.1, 0.2, 1, 2, 2.1, 2.15, 1.05, 0, 0.05, 0.1, 1.1, 2, 2.05]
WORKED_PLOT = """\
111.....111...
111.....111...
111.....111...
...1...1...1..
....111.....11
....111.....11
....111.....11
...1...1...1..
111.....111...
111.....111...
111.....111...
...1...1...1..
....111.....11
....111.....11"""


def embedded(x, dimension=1, delay=1):
    """Returns the delay vectors of x (1-D or one column per variable) as rows: the dimension
    coordinates of column 0, then those of column 1, and so on."""
    columns = np.asarray(x, dtype=np.float64).reshape(len(x), -1)
    n = len(columns) - (dimension - 1) * delay
    return np.stack([columns[k * delay:k * delay + n, c] for c in range(columns.shape[1])
                     for k in range(dimension)], axis=1)


def dense_plot(x, y, eps, dimension=1, delay=1, norm="euclidean", le=False):
    """The plain reference: every cell's distance by numpy, compared as the library does
    (squared Euclidean distance summed coordinate by coordinate against eps**2)."""
    a = embedded(x, dimension, delay)
    b = embedded(y, dimension, delay)
    diff = a[:, None, :] - b[None, :, :]
    if norm == "euclidean":
        distance = np.zeros(diff.shape[:2])
        for c in range(diff.shape[2]):
            distance = distance + diff[:, :, c] * diff[:, :, c]
        threshold = eps * eps
    elif norm == "maximum":
        distance, threshold = np.abs(diff).max(axis=2), eps
    else:
        distance = np.zeros(diff.shape[:2])
        for c in range(diff.shape[2]):
            distance = distance + np.abs(diff[:, :, c])
        threshold = eps
    return distance <= threshold if le else distance < threshold


@pytest.fixture
def worked_x():
    return np.array(WORKED_X)


@pytest.fixture
def worked_plot():
    return np.array([[c == "1" for c in line] for line in WORKED_PLOT.splitlines()])


@pytest.fixture
def rng():
    return np.random.default_rng(20261224)


@pytest.fixture
def henon():
    """A chaotic series of 400 samples, loud enough in structure for every measure."""
    x, y, out = 0.1, 0.1, []
    for _ in range(400):
        x, y = 1 - 1.4 * x * x + y, 0.3 * x
        out.append(x)
    return np.array(out)


class Command:
    """The built rpcover command, run on a file of the test's own."""

    def __init__(self, program, folder):
        self.program = program
        self.folder = folder

    def write(self, name, x):
        """Writes x (1-D, or rows of columns) as text that reads back exactly."""
        path = self.folder / name
        rows = np.asarray(x, dtype=np.float64).reshape(len(x), -1)
        path.write_text("".join(" ".join(repr(float(v)) for v in row) + "\n" for row in rows))
        return path

    def run(self, *args):
        done = subprocess.run([str(self.program), *map(str, args)], capture_output=True,
                              text=True, check=False)
        assert done.returncode == 0, done.stderr
        return done.stdout

    def json(self, *args):
        return json.loads(self.run(*args, "-f", "json"))


@pytest.fixture
def command(tmp_path):
    program = pathlib.Path(os.environ.get("RPCOVER_BIN_DIR", "")) / "rpcover"
    if not program.is_file():
        pytest.skip("the rpcover command is not in this build")
    return Command(program, tmp_path)
