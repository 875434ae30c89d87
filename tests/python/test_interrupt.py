"""Ctrl-C during every long call: a child interpreter runs the call, gets SIGINT once it is
under way and must end with KeyboardInterrupt well before the call could have finished."""

import os
import signal
import subprocess
import sys
import time

import pytest

# Each call runs for minutes or more unless stopped; x is the logistic map of n samples.
LONG_CALLS = {
    "rqa": (200_000, "rpcover.rqa(x, eps=0.1, threads=2)"),
    "rqa with a rate": (200_000, "rpcover.rqa(x, rate=0.05, threads=2)"),
    "cross rqa": (200_000, "rpcover.cross_rqa(x, x[::-1], eps=0.1, threads=2)"),
    "joint rqa": (200_000, "rpcover.joint_rqa(x, x[::-1], eps=0.1, threads=2)"),
    "cover, many trials": (5_000, "rpcover.cover(x, eps=0.1, trials=100_000_000, threads=2)"),
    "long windows": (200_000, "rpcover.rqa(x, eps=0.1, window=100_000, step=1, threads=2)"),
    "a rate in every window": (
        200_000, "rpcover.rqa(x, rate=0.05, window=100_000, step=1, window_rate=True, threads=2)"),
    "iaaft surrogates": (
        100_000, "rpcover.surrogate(x, 'iaaft', n=10_000, iterations=10**6, tolerance=0)"),
    "twin surrogates": (100_000, "rpcover.surrogate(x, 'twin', n=10, rate=0.05, threads=2)"),
    "significance": (20_000, "rpcover.rqa(x, eps=0.1, surrogates=100_000, threads=2)"),
    "network": (20_000, "rpcover.network(x, eps=0.1, betweenness=True, threads=2)"),
    "estimate_dimension": (1_000_000, "rpcover.estimate_dimension(x, delay=1, threads=2)"),
    "estimate_delay": (2_000_000, "rpcover.estimate_delay(x, max_delay=1_000_000)"),
    "plot image": (400_000, "rpcover.plot_image(x, eps=0.1, threads=2)"),
}

CHILD = """
import rpcover
x = rpcover.generate("logistic", {n})
print("started", flush=True)
{call}
print("finished", flush=True)
"""

# From SIGINT to the end of the child. The library gives up within a fraction of a second;
# the bound leaves room for a loaded machine.
BOUND = 5.0


@pytest.mark.parametrize("name", LONG_CALLS)
def test_ctrl_c_ends_a_long_call(name):
    n, call = LONG_CALLS[name]
    child = subprocess.Popen([sys.executable, "-c", CHILD.format(n=n, call=call)],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                             env=dict(os.environ, PYTHONFAULTHANDLER="1"))
    try:
        assert child.stdout.readline().strip() == "started", child.stderr.read()
        time.sleep(0.5)  # well into the call
        child.send_signal(signal.SIGINT)
        sent = time.perf_counter()
        out, err = child.communicate(timeout=BOUND)
        took = time.perf_counter() - sent
    except subprocess.TimeoutExpired:
        child.kill()
        child.communicate()
        pytest.fail(f"{name}: still running {BOUND} s after SIGINT")
    assert "finished" not in out, f"{name} ended before the signal: make it longer"
    assert "KeyboardInterrupt" in err.splitlines()[-1], err
    assert child.returncode != 0
    assert took < BOUND
