"""The heavy calls release the GIL, give the same results on any number of threads and from
several Python threads at once, and stop at Ctrl-C."""

import os
import signal
import threading
import time

import numpy as np
import pytest

import rpcover


def logistic(n):
    return rpcover.generate("logistic", n, r=3.9)


def sized_call(make_call, seconds):
    """Returns (call, its duration, size): make_call(size) with the size doubled until one
    call takes at least `seconds` (the timing only sizes the work; no result depends on it)."""
    size = 1000
    while True:
        call = make_call(size)
        start = time.perf_counter()
        call()
        took = time.perf_counter() - start
        if took >= seconds or size >= 2**22:
            return call, took, size
        size *= 2


def rqa_of_length(n):
    x = logistic(n)
    return lambda: rpcover.rqa(x, dimension=2, eps=0.05, threads=1)


def test_a_python_thread_runs_while_a_call_computes():
    call, _, _ = sized_call(rqa_of_length, 0.3)
    ticks, stop = [], threading.Event()

    def ticker():
        while not stop.is_set():
            ticks.append(time.perf_counter())
            time.sleep(0.001)

    thread = threading.Thread(target=ticker)
    thread.start()
    try:
        time.sleep(0.02)
        start = time.perf_counter()
        call()
        end = time.perf_counter()
    finally:
        stop.set()
        thread.join()
    during = [t for t in ticks if start <= t <= end]
    # Held for the whole call, the GIL would leave one gap as long as the call.
    gaps = np.diff([start, *during, end])
    assert len(during) >= 20 and gaps.max() < (end - start) / 4, (len(during), gaps.max())


def test_calls_from_several_threads_at_once_give_the_results_of_one(henon):
    x = np.tile(henon, 5)
    expected = [rpcover.rqa(x, dimension=2, eps=0.2, threads=1).to_dict(),
                rpcover.cover(x, eps=0.2, trials=50, threads=1).to_dict()]
    results = {}

    def work(i):
        results[i] = [rpcover.rqa(x, dimension=2, eps=0.2, threads=2).to_dict(),
                      rpcover.cover(x, eps=0.2, trials=50, threads=2).to_dict()]

    threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for i in range(4):
        np.testing.assert_equal(results[i], expected)


@pytest.mark.parametrize("threads", [1, 2, 3, 7])
def test_the_result_does_not_depend_on_the_thread_count(henon, threads):
    x = np.tile(henon, 3)
    np.testing.assert_equal(rpcover.rqa(x, eps=0.2, threads=threads).to_dict(),
                            rpcover.rqa(x, eps=0.2, threads=1).to_dict())
    np.testing.assert_equal(
        rpcover.cover(x, eps=0.2, trials=30, details=True, threads=threads).to_dict(),
        rpcover.cover(x, eps=0.2, trials=30, details=True, threads=1).to_dict())
    np.testing.assert_array_equal(rpcover.recurrence_plot(x, eps=0.2, threads=threads),
                                  rpcover.recurrence_plot(x, eps=0.2, threads=1))


def interrupted_after(call, delay):
    """Returns the seconds until `call` raised KeyboardInterrupt, a SIGINT sent `delay`
    seconds after it started."""
    timer = threading.Timer(delay, os.kill, (os.getpid(), signal.SIGINT))
    start = time.perf_counter()
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            call()
    finally:
        timer.cancel()
    return time.perf_counter() - start


def test_ctrl_c_stops_a_long_measure():
    _, took, size = sized_call(rqa_of_length, 0.1)
    # The cost grows as n squared: this call would run for about ten minutes.
    long_call = rqa_of_length(int(size * np.sqrt(600 / took)))
    assert interrupted_after(long_call, 0.3) < 20


def test_ctrl_c_stops_a_long_cover_estimate():
    # Sized to count for about a minute unless stopped.
    x = logistic(20000)
    start = time.perf_counter()
    rpcover.cover(x, dimension=3, eps=0.1, trials=20, threads=1)
    per_trial = (time.perf_counter() - start) / 20
    trials = int(min(2**31 - 1, 60 / max(per_trial, 1e-7)))
    long_call = lambda: rpcover.cover(x, dimension=3, eps=0.1, trials=trials, threads=1)
    assert interrupted_after(long_call, 0.3) < 20
