"""rpcover.generate: the command's generators, parameters and messages."""

import re
import subprocess

import numpy as np
import pytest

import rpcover

CASES = [
    ("logistic", {}), ("logistic", {"r": 3.7, "x0": 0.3, "skip": 10}), ("henon", {}),
    ("lorenz", {"dt": 0.005, "skip": 100}), ("roessler", {}), ("sine", {"step": 0.1}),
    ("ar", {}), ("ar", {"a": 0.5, "sigma": 1}), ("random", {}),
]


def test_the_generators_and_their_defaults():
    listed = rpcover.generators()
    assert list(listed) == ["logistic", "henon", "lorenz", "roessler", "sine", "ar", "random"]
    assert listed["logistic"] == {"r": 3.8, "x0": 0.1}


def test_logistic_follows_its_map():
    x = rpcover.generate("logistic", 5, r=3.9, x0=0.2)
    expected = [0.2]
    for _ in range(4):
        expected.append(expected[-1] * 3.9 * (1 - expected[-1]))
    assert x.dtype == np.float64 and x.tolist() == expected
    assert rpcover.generate("logistic", 3, r=3.9, x0=0.2, skip=2).tolist() == expected[2:]


def test_seeded_generators_repeat_their_series():
    a = rpcover.generate("ar", 100, seed=5)
    np.testing.assert_array_equal(a, rpcover.generate("ar", 100, seed=5))
    assert not np.array_equal(a, rpcover.generate("ar", 100, seed=6))


@pytest.mark.parametrize("name,params", CASES)
def test_series_equal_the_commands(command, name, params):
    args = ["generate", name, 300, "--seed", 3]
    for key, value in params.items():
        args += ["--param", f"{key}={value}"]
    expected = [float(line) for line in command.run(*args).split()]
    assert rpcover.generate(name, 300, seed=3, **params).tolist() == expected


def command_error(command, *args):
    done = subprocess.run([str(command.program), "generate", *map(str, args)],
                          capture_output=True, text=True, check=False)
    assert done.returncode == 2
    return done.stderr


def test_same_generators_parameters_and_defaults_as_the_command(command):
    listed = re.search(r"\(generators: ([^)]*)\)", command_error(command, "none", 10)).group(1)
    assert listed.split(", ") == list(rpcover.generators())
    for name, defaults in rpcover.generators().items():
        message = command_error(command, name, 10, "--param", "none=1")
        assert re.search(r"\(parameters: ([^)]*)\)", message).group(1).split(", ") == [
            *defaults, "skip"], name
        expected = [float(line) for line in command.run("generate", name, 50).split()]
        assert rpcover.generate(name, 50).tolist() == expected, name


@pytest.mark.parametrize("call,error,message", [
    (lambda: rpcover.generate("chaos", 10), ValueError,
     r'no generator named "chaos" \(generators: logistic, henon, lorenz'),
    (lambda: rpcover.generate("logistic", 10, q=1), ValueError,
     r'logistic has no parameter "q" \(parameters: r, x0, skip\)'),
    (lambda: rpcover.generate("logistic", 0), ValueError, "n must be 1 or more"),
    (lambda: rpcover.generate("logistic", 10, skip=1.5), ValueError, "skip"),
    (lambda: rpcover.generate("logistic", 10, r=float("inf")), ValueError, "r: inf"),
    (lambda: rpcover.generate("logistic", 10, r="3"), TypeError, "r must be a real number"),
    (lambda: rpcover.generate("logistic", 10.0), TypeError, "n must be an integer"),
    (lambda: rpcover.generate("logistic", 50, r=9), ValueError, "sample .* is not finite"),
])
def test_bad_generator_arguments(call, error, message):
    with pytest.raises(error, match=message):
        call()
