"""Every integrator's energy drift on the same chain, in one figure: the total energy's change since
the start, relative to the energy a chain releases falling from the horizontal (fil's
relative_change), for one chain per integrator side by side (fil_pendulaire.compare, as fil
--compare runs them).

  PYTHONPATH=build/test/python /usr/bin/python3 examples/python/derive_energie.py [--masses N]
      [--step S] [--duration S] [--png FILE]

Prints one line per integrator, "integrator max_abs_relative_change status".
"""

import argparse
import warnings

import matplotlib.pyplot as plt
import numpy as np

import fil_pendulaire as fp


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--masses", type=int, default=3)
    p.add_argument("--step", type=float, default=0.001)
    p.add_argument("--duration", type=float, default=60.0)
    p.add_argument("--png", default="derive_energie.png")
    a = p.parse_args()
    # Euler cannot hold the chain, as fil warns: that is what the figure shows.
    warnings.simplefilter("ignore", RuntimeWarning)
    runs = fp.compare(fp.integrators, masses=a.masses, step=a.step, duration=a.duration, every=10)
    fig, ax = plt.subplots(figsize=(8, 4.5))
    for r in runs:
        ecart = np.abs(r.relative_change)
        print(f"{r.integrator} {np.nanmax(ecart)!r} {r.status}")
        ax.semilogy(r.time[1:], ecart[1:], label=r.integrator, linewidth=0.8)
    ax.set_xlabel("time (s)")
    ax.set_ylabel("|relative change of the total energy|")
    ax.set_title(f"{a.masses} masses released from the horizontal, step {a.step:g} s")
    ax.legend()
    fig.tight_layout()
    fig.savefig(a.png, dpi=100)


if __name__ == "__main__":
    main()
