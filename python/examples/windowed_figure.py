"""Draws windowed recurrence measures over a long series whose dynamics change along the way.

The series joins six runs of the logistic map x' = r x (1 - x), 16000 samples each, at
r = 3.5 (period 4), 3.56 (period 8), 3.7 (chaos), 3.83 (the period-3 window), 3.9 and 4.0
(chaos). Windows of 2000 vectors, moved by 500, of its two-dimensional embedding are measured
with one threshold, eps = 0.05. Periodic stretches show up as DET near 1 and LAM near 0, and
at r = 3.5 and 3.83 as diagonal lines the length of the window; chaotic ones as a lower DET,
short lines and, at r = 3.7 and 4.0, some laminar states (LAM above 0).

    python3 python/examples/windowed_figure.py [OUTPUT.png]

(default results/figures/windowed_rqa.png), with rpcover importable: installed by
scripts/install_python.sh, or PYTHONPATH=build/release/python after a build.
"""

import pathlib
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import rpcover  # noqa: E402

RATES = (3.5, 3.56, 3.7, 3.83, 3.9, 4.0)
SEGMENT = 16000
WINDOW, STEP = 2000, 500


def series():
    return np.concatenate([rpcover.generate("logistic", SEGMENT, r=r, x0=0.3, skip=500)
                           for r in RATES])


def draw(output):
    x = series()
    table = rpcover.rqa(x, dimension=2, eps=0.05, window=WINDOW, step=STEP)
    centre = table.start + WINDOW / 2

    figure, axes = plt.subplots(3, 1, figsize=(10, 7.5), sharex=True,
                                gridspec_kw={"height_ratios": [1.2, 1, 1]})
    axes[0].plot(np.arange(len(x)), x, ",", color="0.25", rasterized=True)
    axes[0].set_ylabel("x")
    axes[0].set_title(f"Logistic map, {len(x)} samples; windows of {WINDOW} vectors every "
                      f"{STEP} (m = 2, eps = {table.eps})")
    for k, r in enumerate(RATES):
        axes[0].text((k + 0.5) * SEGMENT, 1.04, f"r = {r}", ha="center", va="bottom",
                     fontsize=9)
        for axis in axes:
            axis.axvline(k * SEGMENT, color="0.8", linewidth=0.8, zorder=0)
    axes[0].set_ylim(0, 1.15)

    axes[1].plot(centre, table.DET, label="DET", color="tab:blue")
    axes[1].plot(centre, table.LAM, label="LAM", color="tab:orange")
    axes[1].plot(centre, table.RR, label="RR", color="tab:green")
    axes[1].set_ylabel("share")
    axes[1].legend(loc="lower left", ncol=3, fontsize=9)

    axes[2].plot(centre, table.L, label="L (mean diagonal line)", color="tab:purple")
    axes[2].plot(centre, table.ENTR, label="ENTR", color="tab:red")
    axes[2].set_yscale("log")
    axes[2].set_ylabel("length, entropy")
    axes[2].set_xlabel("sample (window centre)")
    axes[2].legend(loc="upper right", fontsize=9)

    figure.tight_layout()
    output.parent.mkdir(parents=True, exist_ok=True)
    figure.savefig(output, dpi=110)
    print(f"windowed measures of {len(table.start)} windows: {output}")


if __name__ == "__main__":
    draw(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "results/figures/windowed_rqa.png"))
