#!/usr/bin/python3
"""Draws the Kapitza pendulum standing upside down, from fil's run of it.

  kapitza.py FIL OUT.png

Runs FIL --csv on the README's preset (a 1 m pendulum started 10 degrees from upright on a pivot
shaken up and down 5 cm at 50 Hz) for 10 s, and draws on the left the pendulum at a few instants
of its last drive period (rod and pivot, in metres, over the pivot's stroke), on the right its angle
from the downward vertical over the whole run: it stays near 180 degrees.
"""

import math
import os
import subprocess
import sys
import tempfile

import numpy as np

PRESET = ["--masses", "1", "--gravity", "9.81", "--angles", "170", "--drive-y", "0.05", "--drive-omega",
          "314.159", "--step", "0.0001", "--integrator", "rk4", "--duration", "10", "--every", "20"]
AMPLITUDE = 0.05  # m, as --drive-y
PULSATION = 314.159  # rad/s, as --drive-omega


def run(fil):
    """The run's rows: time, angle from the horizontal (rad)."""
    with tempfile.TemporaryDirectory() as dossier:
        csv = os.path.join(dossier, "kapitza.csv")
        subprocess.run([fil, *PRESET, "--csv", csv], check=True)
        return np.loadtxt(csv, delimiter=",", skiprows=2, usecols=(0, 1), ndmin=2)


def draw(rows, out):
    import matplotlib  # pylint: disable=import-outside-toplevel

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt  # pylint: disable=import-outside-toplevel

    t, theta = rows[:, 0], rows[:, 1]
    fig, (gauche, droite) = plt.subplots(1, 2, figsize=(6.4, 2.8), gridspec_kw={"width_ratios": [1, 2]})
    periode = 2 * math.pi / PULSATION
    derniers = np.nonzero(t >= t[-1] - periode)[0]
    for k in derniers[:: max(1, len(derniers) // 6)]:
        y0 = AMPLITUDE * math.cos(PULSATION * t[k])
        gauche.plot([0, math.cos(theta[k])], [y0, y0 + math.sin(theta[k])], color="0.2", lw=1.2)
        gauche.plot([0], [y0], "o", color="tab:red", ms=3)
        gauche.plot([math.cos(theta[k])], [y0 + math.sin(theta[k])], "o", color="black", ms=5)
    gauche.plot([0, 0], [-AMPLITUDE, AMPLITUDE], color="tab:red", lw=3, alpha=0.4)
    gauche.set_aspect("equal")
    gauche.set_xlim(-0.6, 0.6)
    gauche.set_ylim(-0.3, 1.2)
    gauche.set_title("last drive period", fontsize=9)
    gauche.tick_params(labelsize=7)
    droite.plot(t, np.degrees(theta) + 90.0, color="black", lw=0.6)
    droite.axhline(180.0, color="0.6", lw=0.6, ls="--")
    droite.set_ylim(150, 210)
    droite.set_xlabel("t (s)", fontsize=8)
    droite.set_ylabel("angle from hanging (deg)", fontsize=8)
    droite.set_title("fil: 1 m, pivot shaken 5 cm at 50 Hz", fontsize=9)
    droite.tick_params(labelsize=7)
    fig.tight_layout()
    fig.savefig(out, dpi=80)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    draw(run(sys.argv[1]), sys.argv[2])


if __name__ == "__main__":
    main()
