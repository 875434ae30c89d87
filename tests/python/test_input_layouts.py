"""Any real dtype and any memory layout give the result of the same values as contiguous
float64, and the caller's array is left as it was."""

import numpy as np
import pytest

import rpcover


@pytest.fixture
def series(rng):
    # Values exact in float16, so every dtype holds the same numbers.
    return rng.integers(-200, 200, size=300).astype(np.float64) / 8


@pytest.mark.parametrize("dtype", [np.float16, np.float32, np.longdouble, np.int32, np.uint8])
def test_every_real_dtype_gives_the_float64_result(series, dtype):
    values = series - series.min() if np.dtype(dtype).kind == "u" else series
    if np.dtype(dtype).kind in "iu":
        values = np.round(values)
    expected = rpcover.rqa(values, dimension=2, eps=3.0)
    typed = values.astype(dtype)
    np.testing.assert_equal(rpcover.rqa(typed, dimension=2, eps=3.0).to_dict(), expected.to_dict())


def test_float32_samples_are_widened_not_rounded_twice(rng):
    x = rng.normal(size=200).astype(np.float32)
    np.testing.assert_array_equal(rpcover.recurrence_plot(x, eps=0.3),
                                  rpcover.recurrence_plot(x.astype(np.float64), eps=0.3))


def test_strided_reversed_and_transposed_views(rng):
    base = rng.normal(size=(600, 4))
    views = [base[::2, 1:3],                                   # strided rows and columns
             np.asfortranarray(base)[::2, 1:3],                # column-major, strided
             np.ascontiguousarray(base[::2, 1:3].T).T,         # a transposed view
             base[::-2, 1:3],                                  # negative strides
             base[:, 2]]                                       # one column of a matrix
    for view in views:
        assert not view.flags.c_contiguous
        np.testing.assert_equal(rpcover.rqa(view, dimension=2, eps=0.8).to_dict(),
                                rpcover.rqa(np.ascontiguousarray(view), dimension=2,
                                            eps=0.8).to_dict())


def test_lists_and_the_callers_array_untouched(series):
    before = series.copy()
    from_list = rpcover.rqa(series.tolist(), eps=2.0)
    np.testing.assert_equal(from_list.to_dict(), rpcover.rqa(series, eps=2.0).to_dict())
    np.testing.assert_array_equal(series, before)


def test_a_single_column_matrix_is_the_series(series):
    np.testing.assert_equal(rpcover.rqa(series[:, None], eps=2.0).to_dict(),
                            rpcover.rqa(series, eps=2.0).to_dict())
