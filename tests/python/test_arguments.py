"""Bad arguments: the exception type and a message that names the argument."""

import re

import numpy as np
import pytest

import rpcover

X = np.linspace(0, 1, 40)

BAD_RQA = [
    # (keyword arguments, exception, message pattern)
    ({}, ValueError, "give exactly one of eps, eps_std, rate, eps_max, eps_mean"),
    ({"eps": 0.1, "rate": 0.1}, ValueError, "give exactly one of eps, eps_std, rate, eps_max, eps_mean"),
    ({"eps": 0}, ValueError, r"eps: 0 is not a finite number above 0"),
    ({"eps": float("nan")}, ValueError, r"eps: nan is not a finite number above 0"),
    ({"eps_std": -1}, ValueError, r"eps_std: -1 is not a finite number above 0"),
    ({"rate": 1.5}, ValueError, r"rate: 1.5 is not a rate in \(0, 1\]"),
    ({"rate": 0}, ValueError, r"rate: 0 is not a rate in \(0, 1\]"),
    ({"eps": "0.1"}, TypeError, "eps must be a real number, not str"),
    ({"eps": 0.1, "norm": "minkowski"}, ValueError, "norm must be euclidean"),
    ({"eps": 0.1, "norm": 2}, TypeError, "norm must be a string, not int"),
    ({"eps": 0.1, "dimension": 0}, ValueError, "dimension"),
    ({"eps": 0.1, "dimension": 2.0}, TypeError, "dimension must be an integer, not float"),
    ({"eps": 0.1, "dimension": 2**40}, ValueError, "dimension must be at most 2147483647, not 1099511627776"),
    ({"eps": 0.1, "delay": 0}, ValueError, "delay"),
    ({"eps": 0.1, "dimension": 20, "delay": 3}, ValueError,
     "series of 40 samples is too short for dimension 20 and delay 3"),
    ({"eps": 0.1, "theiler": -1}, ValueError, "theiler must be 0 or more, not -1"),
    ({"eps": 0.1, "lmin": 0}, ValueError, "lmin must be 1 or more, not 0"),
    ({"eps": 0.1, "vmin": -1}, ValueError, "vmin must be 1 or more, not -1"),
    ({"eps": 0.1, "vmin": 0}, ValueError, "vmin"),
    ({"eps": 0.1, "le": 1}, TypeError, "le must be True or False, not int"),
    ({"eps": 0.1, "threads": -1}, ValueError, "threads must be 0 or more, not -1"),
    ({"eps": 0.1, "threads": 10**5}, ValueError, "threads must be at most 4096, not 100000"),
    ({"eps": 0.1, "window": 0}, ValueError, "window"),
    ({"eps": 0.1, "window": 41}, ValueError,
     "window of 41 vectors is longer than the 40 vectors of the series"),
    ({"eps": 0.1, "window": 10, "step": 0}, ValueError, "step"),
    ({"eps": 0.1, "step": 5}, ValueError, "step needs window"),
]


@pytest.mark.parametrize("kwargs,error,message", BAD_RQA)
def test_bad_rqa_arguments(kwargs, error, message):
    with pytest.raises(error, match=message):
        rpcover.rqa(X, **kwargs)


BAD_INPUT = [
    (np.zeros((4, 4, 2)), ValueError, "x must be 1-D .* not 3-D"),
    (np.zeros(10, dtype=complex), TypeError, "x must be an array of real numbers"),
    (np.array(["a", "b"]), TypeError, "x must be an array of real numbers"),
    ([1.0, None, 2.0], TypeError, "x must be an array of real numbers"),
    (np.zeros((10, 0)), ValueError, "x has no columns"),
    (np.array([]), ValueError, ""),
    (np.array([0.0, 1.0, np.nan, 2.0]), ValueError, "column 1, index 2 is not finite"),
    (np.array([[0.0, 1.0], [1.0, np.inf]]), ValueError, "column 2, index 1 is not finite"),
]


@pytest.mark.parametrize("x,error,message", BAD_INPUT)
def test_bad_input_is_refused_by_every_function(x, error, message):
    with pytest.raises(error, match=message):
        rpcover.rqa(x, eps=0.1)
    for call in (rpcover.cover, rpcover.recurrence_plot):
        with pytest.raises(error):
            call(x, eps=0.1)
    with pytest.raises(error, match=re.sub("^x ", "y ", message)):
        rpcover.cross_recurrence_plot(X, x, eps=0.1)


def test_keywords_are_keyword_only_and_known():
    with pytest.raises(TypeError):
        rpcover.rqa(X, 1, eps=0.1)
    with pytest.raises(TypeError, match="unexpected keyword argument 'epsilon'"):
        rpcover.rqa(X, epsilon=0.1)


@pytest.mark.parametrize("kwargs,error,message", [
    ({"inputs": -1}, ValueError, "inputs"),
    ({"inputs": 41}, ValueError, "inputs"),
    ({"trials": 0}, ValueError, "trials"),
    ({"seed": -1}, ValueError, "seed must be 0 or more, not -1"),
    ({"seed": 1.5}, TypeError, "seed must be an integer"),
    ({"details": "yes"}, TypeError, "details must be True or False"),
])
def test_bad_cover_arguments(kwargs, error, message):
    with pytest.raises(error, match=message):
        rpcover.cover(X, eps=0.1, **kwargs)


def test_cross_plots_need_matching_columns():
    with pytest.raises(ValueError, match="rate: 1.5 is not a rate in"):
        rpcover.cross_rqa(X, X, rate=1.5)
    with pytest.raises(ValueError, match="as many columns in y as in x"):
        rpcover.cross_rqa(X, np.zeros((40, 2)), eps=0.1)
    with pytest.raises(ValueError, match="as many vectors in y as in x"):
        rpcover.joint_recurrence_plot(X, X[:30], eps=0.1)


def test_joint_length_error_names_the_arguments():
    with pytest.raises(ValueError, match="^y has 12 samples, x has 10"):
        rpcover.joint_rqa(np.arange(10.0), np.arange(12.0), eps=1)


def test_a_data_frame_gives_its_numeric_columns_and_names_the_others():
    pandas = pytest.importorskip("pandas")
    values = np.sin(np.arange(60) / 4)
    frame = pandas.DataFrame({"when": pandas.date_range("2000-01-01", periods=60, freq="D"),
                              "co2": values, "site": ["a"] * 60})
    with pytest.warns(UserWarning, match="not numeric: when, site$"):
        taken = rpcover.rqa(frame, eps=0.3)
    assert taken.to_json() == rpcover.rqa(values, eps=0.3).to_json()
    with pytest.raises(TypeError, match="x has no numeric column"):
        rpcover.rqa(frame[["when"]], eps=0.3)
