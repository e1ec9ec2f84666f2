#!/usr/bin/python3
"""Draws the step's cost of every integrator against the number of masses, log-log.

  trace_integrateurs.py DATA IMAGE.png

DATA: what fil_banc_integrateurs --donnees=DATA writes (N, then each integrator's step in us).
Adds the real-time budget of fil's default step for each N (1 ms, less from about 9200 masses).
"""

import sys

import numpy as np


def main(arguments):
    if len(arguments) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 64
    donnees, image = arguments
    with open(donnees, encoding="ascii") as f:
        noms = f.readline().lstrip("#").split()[1:]
    valeurs = np.loadtxt(donnees, ndmin=2)
    import matplotlib  # pylint: disable=import-outside-toplevel

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt  # pylint: disable=import-outside-toplevel

    fig, axe = plt.subplots(figsize=(8, 5), layout="constrained")
    n = valeurs[:, 0]
    for k, nom in enumerate(noms):
        temps = valeurs[:, k + 1]
        garde = temps > 0
        axe.plot(n[garde], temps[garde], marker="o", label=nom, linewidth=1.5 if nom.startswith("rattle") else 1)
    # fil's default step (OptionsFil.h): 1 ms, or 1.9 / sqrt(4 N g) rounded down to two digits.
    continu = np.geomspace(n.min(), n.max(), 200)
    pas = np.minimum(1e-3, 1.9 / np.sqrt(4 * continu * 98.1)) * 1e6
    axe.plot(continu, pas, color="grey", linestyle="--", label="fil's default step (real time)")
    axe.plot(continu, pas / 10, color="grey", linestyle=":", label="10 x real time")
    axe.set_xscale("log")
    axe.set_yscale("log")
    axe.set_xlabel("number of masses N")
    axe.set_ylabel("one step (us)")
    axe.set_title("One step of every integrator, near rest, against N")
    axe.grid(True, which="major", alpha=0.4)
    axe.legend()
    fig.savefig(image, dpi=90)
    print(image)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
