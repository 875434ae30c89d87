"""Every public name is documented, help(rpcover.rqa) states the conventions, and the examples
in the docstrings run."""

import doctest
import inspect

import rpcover


def test_every_public_function_and_class_has_a_docstring():
    for name in rpcover.__all__:
        value = getattr(rpcover, name)
        if inspect.isfunction(value) or inspect.isclass(value):
            assert inspect.getdoc(value), name


def test_help_of_rqa_explains_the_conventions():
    text = inspect.getdoc(rpcover.rqa)
    for phrase in ("Theiler window", "d < eps", "lmin", "vmin", "NaN", "floating point",
                   "|i - j| < w, counted as recurrent"):
        assert phrase in text, phrase


def test_docstring_examples_run():
    failures, tried = doctest.testmod(rpcover, extraglobs={"rpcover": rpcover})
    assert tried > 0 and failures == 0
