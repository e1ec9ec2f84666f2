"""A double pendulum released at rest, both rods at the same angle: the time until a rod first
flips over the top, against that angle. Each release is one run of fil (fil_pendulaire.run),
looked at row by row.

  PYTHONPATH=build/test/python /usr/bin/python3 examples/python/balayage_double.py [--points K]
      [--from DEG] [--to DEG] [--duration S] [--png FILE]

Prints one line per release, "angle_deg flip_time_s" (inf: no flip within the duration); the
angles are the centres of K equal cells from --from to --to, as fil_carte places its pixels.
"""

import argparse

import matplotlib.pyplot as plt
import numpy as np

import fil_pendulaire as fp


def premiere_bascule(run):
    """The time of the first row after the start in which a rod has passed straight up: its angle
    from the downward vertical, theta + pi/2 (theta from the horizontal), outside [-pi, pi]."""
    basculee = np.any(np.abs(run.angles[1:] + np.pi / 2) > np.pi, axis=1)
    return run.time[1:][basculee][0] if basculee.any() else np.inf


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--points", type=int, default=200)
    p.add_argument("--from", dest="debut", type=float, default=60.0)
    p.add_argument("--to", dest="fin", type=float, default=180.0)
    p.add_argument("--duration", type=float, default=10.0)
    p.add_argument("--png", default="balayage_double.png")
    a = p.parse_args()
    i = np.arange(a.points)
    angles = a.debut + (a.fin - a.debut) * (2 * i + 1) / (2 * a.points)
    temps = []
    for angle in angles:
        run = fp.run(masses=2, integrator="rk4", angles=[angle, angle], duration=a.duration)
        temps.append(premiere_bascule(run))
        print(f"{angle!r} {temps[-1]!r}")
    fig, ax = plt.subplots(figsize=(8, 4.5))
    ax.semilogy(angles, temps, ".", markersize=3)
    ax.set_xlabel("release angle of both rods (degrees from the downward vertical)")
    ax.set_ylabel("first flip time (s)")
    ax.set_title(f"Double pendulum, rk4, 1 ms steps: first flip within {a.duration:g} s")
    fig.tight_layout()
    fig.savefig(a.png, dpi=100)


if __name__ == "__main__":
    main()
