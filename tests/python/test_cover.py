"""rpcover.cover: reproducible draws, details that add up, and the trial rules."""

import numpy as np
import pytest

import rpcover


@pytest.fixture
def x():
    return rpcover.generate("logistic", 700)


def test_defaults_and_reproducibility(x):
    r = rpcover.cover(x, eps=0.03)
    assert (r.inputs, r.trials, r.seed) == (30, 400, rpcover.DEFAULT_COVER_SEED)
    assert r.parameters["exclude_target"] is False
    assert r.n == 700 and r.mean_error_over_n == pytest.approx(r.mean_error / 700)
    assert r.details is None and "rate" not in r and r.parameters["comparison"] == "<"
    np.testing.assert_equal(rpcover.cover(x, eps=0.03).to_dict(), r.to_dict())
    assert rpcover.cover(x, eps=0.03, seed=7).mean_error != r.mean_error


def test_details_are_the_trials_of_the_summary(x):
    r = rpcover.cover(x, eps=0.05, inputs=5, trials=60, seed=11, details=True)
    d = r.details
    assert d["inputs"].shape == (60, 5) and d["target"].shape == (60,)
    assert r.mean_error == pytest.approx(d["error_count"].mean())
    assert r.standard_error == pytest.approx(d["error_count"].std(ddof=1) / np.sqrt(60))
    assert ((d["target"] >= 1) & (d["target"] < 700)).all()
    assert all(len(set(row)) == 5 for row in d["inputs"].tolist())
    assert r.to_dict()["details"][3]["target"] == int(d["target"][3])
    # The same seed draws the same columns whether or not the details are kept.
    assert rpcover.cover(x, eps=0.05, inputs=5, trials=60, seed=11).mean_error == r.mean_error


def test_exclude_target_draws_the_target_outside_the_inputs(x):
    d = rpcover.cover(x, eps=0.05, inputs=20, trials=200, exclude_target=True,
                      details=True).details
    assert not any(t in row for t, row in zip(d["target"].tolist(), d["inputs"].tolist()))


def test_a_full_plot_is_covered_without_error():
    r = rpcover.cover(np.zeros(100), eps=1.0, inputs=3, trials=20)
    assert r.mean_error == 0 and r.standard_error == 0


def test_rate_mode_reports_the_rate(x):
    r = rpcover.cover(x, rate=0.03, trials=20)
    assert r.rate == pytest.approx(0.03, abs=0.005) and r.parameters["target_rate"] == 0.03
