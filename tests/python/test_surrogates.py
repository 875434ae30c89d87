"""rpcover.surrogate and the surrogates= keyword of rqa and cover."""

import numpy as np
import pytest

import rpcover


@pytest.fixture
def x():
    return rpcover.generate("logistic", 600, r=3.9)


@pytest.mark.parametrize("method, extra", [
    ("shuffle", {}), ("block", {"block": 25}), ("fourier", {}), ("aaft", {}),
    ("iaaft", {"iterations": 20}), ("twin", {"dimension": 2, "eps": 0.05}),
])
def test_rows_are_the_surrogates_of_their_index(x, method, extra):
    many = rpcover.surrogate(x, method, n=3, seed=4, **extra)
    assert many.shape == (3, 600) and many.dtype == np.float64
    np.testing.assert_array_equal(rpcover.surrogate(x, method, seed=4, **extra), many[0])
    np.testing.assert_array_equal(rpcover.surrogate(x, method, n=3, seed=4, threads=1, **extra),
                                  many)
    assert not np.array_equal(many[0], many[1])
    if method in ("shuffle", "block", "aaft", "iaaft"):
        np.testing.assert_array_equal(np.sort(many, axis=1), np.tile(np.sort(x), (3, 1)))
    if method == "twin":
        assert np.isin(many, x).all()


def test_rqa_test_rejects_the_logistic_map_and_keeps_its_values(x):
    r = rpcover.rqa(x, dimension=2, eps=0.05, surrogates=19, surrogate_method="iaaft")
    plain = rpcover.rqa(x, dimension=2, eps=0.05)
    assert (r.method, r.surrogates, r.threshold_policy) == ("iaaft", 19, "fixed")
    assert list(r.measures) == list(rpcover.MEASURES)
    det = r.measures["DET"]
    assert det.value == plain.DET and det.surrogate_values.shape == (19,)
    assert det.p_greater == pytest.approx(1 / 20) and det.z > 3
    assert det.mean == pytest.approx(det.surrogate_values.mean())
    assert r.rows()[1]["measure"] == "DET" and r.parameters["surrogate_method"] == "iaaft"
    assert r.iterations.shape == (19,) and (r.iterations > 0).all()


def test_cover_test_resolves_a_rate_on_each_surrogate(x):
    r = rpcover.cover(x, dimension=2, rate=0.05, inputs=5, trials=40, surrogates=9,
                      surrogate_method="shuffle")
    assert r.threshold_policy == "per surrogate"
    assert list(r.measures) == ["mean_error_over_n"]
    assert r.measures["mean_error_over_n"].value == pytest.approx(
        rpcover.cover(x, dimension=2, rate=0.05, inputs=5, trials=40).mean_error_over_n)
    assert r.parameters["threshold_policy"] == "per surrogate"
    assert '"p_two_sided"' in r.to_json()


@pytest.mark.parametrize("call, error, words", [
    (lambda x: rpcover.surrogate(x, "wavelet"), ValueError, "method must be one of"),
    (lambda x: rpcover.surrogate(x, "block"), ValueError, "block"),
    (lambda x: rpcover.surrogate(x, "fourier", block=3), ValueError, "block"),
    (lambda x: rpcover.surrogate(x, "block", block=601), ValueError, "block length"),
    (lambda x: rpcover.surrogate(x, n=0), ValueError, "n must be 1 or more"),
    (lambda x: rpcover.surrogate(np.ones(50), "iaaft"), ValueError, "constant"),
    (lambda x: rpcover.surrogate(np.ones((50, 2))), ValueError, "one series"),
    (lambda x: rpcover.rqa(x, eps=0.1, surrogates=0), ValueError, "surrogates"),
    (lambda x: rpcover.rqa(x, eps=0.1, surrogates=3, window=100), ValueError, "window"),
])
def test_bad_arguments_name_themselves(x, call, error, words):
    with pytest.raises(error, match=words):
        call(x)
