#!/usr/bin/python3
"""Draws fil's measures of chaos: the Lyapunov estimates' convergence and a Poincare section.

  trace_chaos.py [--out PREFIX] [--lyapunov FILE.csv] [--section FILE.csv [--x COLUMN --y COLUMN]]

--lyapunov (a file of fil --lyapunov-csv): PREFIX-lyapunov.png/.svg, each running estimate lyap_j
against the simulated time, on a linear axis (a chaotic run's largest settles on a positive value;
the others of a conservative chain pair off about 0), and the running sum of them all, which is 0
for a conservative chain and minus the phase-space contraction rate for a damped one.

--section (a file of fil --section-csv): PREFIX-section.png/.svg, one dot per crossing in the plane
of two of its columns (by default the other rod's angle, wrapped to (-pi, pi], against its angular
velocity; for a single pendulum, its own angular velocity against time).
"""

import argparse
import math
import sys

import numpy as np


def pyplot():
    """Matplotlib, loaded only once the files have been read (it takes a second to start)."""
    import matplotlib  # pylint: disable=import-outside-toplevel

    matplotlib.use("Agg")  # files only: no display is needed
    import matplotlib.pyplot  # pylint: disable=import-outside-toplevel

    return matplotlib.pyplot


def lis(chemin):
    """(settings line, column names, rows as a 2-D array) of a file written by fil."""
    with open(chemin, encoding="ascii") as f:
        reglages = f.readline().strip()
        if not reglages.startswith("#"):
            raise ValueError(f"{chemin}: the first line does not start with '#' (not written by fil)")
        colonnes = f.readline().strip().split(",")
        lignes = f.readlines()
    valeurs = np.loadtxt(lignes, delimiter=",", ndmin=2) if lignes else np.zeros((0, len(colonnes)))
    return reglages[1:].strip(), colonnes, valeurs


def enregistre(figure, prefixe, nom):
    for extension in ("png", "svg"):
        figure.savefig(f"{prefixe}-{nom}.{extension}", dpi=120)


def trace_lyapunov(plt, chemin, prefixe):
    reglages, colonnes, v = lis(chemin)
    figure, axe = plt.subplots(figsize=(8, 5))
    for j, nom in enumerate(colonnes[1:], start=1):
        axe.plot(v[:, 0], v[:, j], label=nom)
    if len(colonnes) > 2:
        axe.plot(v[:, 0], v[:, 1:].sum(axis=1), "k--", label="sum")
    axe.axhline(0.0, color="grey", linewidth=0.5)
    axe.set_xlabel("t (s)")
    axe.set_ylabel("running estimate (1/s)")
    axe.set_title(reglages, fontsize=8)
    axe.legend(fontsize=7, ncol=2)
    enregistre(figure, prefixe, "lyapunov")


def colonnes_section(colonnes, x, y):
    """The section's default plane: the first rod that is not the section's, else time and omega_1."""
    if x and y:
        return x, y
    masses = (len(colonnes) - 1) // 2
    return ("theta_2", "omega_2") if masses > 1 else ("t", "omega_1")


def trace_section(plt, chemin, prefixe, x, y):
    reglages, colonnes, v = lis(chemin)
    x, y = colonnes_section(colonnes, x, y)
    for nom in (x, y):
        if nom not in colonnes:
            raise ValueError(f"{chemin}: no column {nom} (columns: {','.join(colonnes)})")
    vx = v[:, colonnes.index(x)]
    if x.startswith("theta_"):
        vx = np.remainder(vx + math.pi, 2 * math.pi) - math.pi
    figure, axe = plt.subplots(figsize=(6, 6))
    axe.plot(vx, v[:, colonnes.index(y)], ".", markersize=2)
    axe.set_xlabel(x)
    axe.set_ylabel(y)
    axe.set_title(f"{reglages} ({v.shape[0]} crossings)", fontsize=8)
    enregistre(figure, prefixe, "section")


def main(arguments):
    analyse = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    analyse.add_argument("--out", default="chaos", help="prefix of the figures' files")
    analyse.add_argument("--lyapunov", help="a file written by fil --lyapunov-csv")
    analyse.add_argument("--section", help="a file written by fil --section-csv")
    analyse.add_argument("--x", help="the section's horizontal column")
    analyse.add_argument("--y", help="the section's vertical column")
    a = analyse.parse_args(arguments)
    if not a.lyapunov and not a.section:
        analyse.error("nothing to draw: give --lyapunov, --section or both")
    try:
        donnees = [lis(chemin) for chemin in (a.lyapunov, a.section) if chemin]
    except (OSError, ValueError) as erreur:
        print(f"trace_chaos.py: {erreur}", file=sys.stderr)
        return 1
    del donnees  # read once to fail before Matplotlib starts
    plt = pyplot()
    try:
        if a.lyapunov:
            trace_lyapunov(plt, a.lyapunov, a.out)
        if a.section:
            trace_section(plt, a.section, a.out, a.x, a.y)
    except ValueError as erreur:
        print(f"trace_chaos.py: {erreur}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
