#!/usr/bin/python3
"""Draws the double pendulum's flip-time map beside its Lyapunov map, from two runs of fil_carte.

  figure_lyapunov.py FIL_CARTE OUT.png [--size N] [--duration S] [--threads K]

Both maps cover the same N x N starts from rest (rods 1 and 2 from -180 to 180 degrees, fil_carte's
defaults otherwise) over S seconds: the flip map in trace_carte.py's colours (white: no flip),
the largest exponent on trace_carte.py's linear scale. The regions that never flip are where the
exponent is small; the exponent is large across the flipping region, whose flip times are
themselves scattered.
"""

import argparse
import os
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import trace_carte  # noqa: E402  (the maps' colour scales are that script's)


def calcule(fil_carte, dossier, a, mesure):
    npy = os.path.join(dossier, mesure + ".npy")
    subprocess.run([fil_carte, "--size", str(a.size), "--duration", repr(a.duration), "--threads", str(a.threads),
                    "--measure", mesure, "--npy", npy], check=True, stdout=subprocess.DEVNULL)
    return np.load(npy)


def dessine(bascule, lyapunov, a, sortie):
    plt = trace_carte.pyplot()
    import matplotlib.colors  # pylint: disable=import-outside-toplevel

    figure, (gauche, droite) = plt.subplots(1, 2, figsize=(8.4, 3.9), dpi=100, layout="constrained")
    cadre = {"origin": "lower", "extent": (-180, 180, -180, 180), "interpolation": "nearest"}
    for axes in (gauche, droite):
        axes.imshow(np.where(np.isnan(bascule if axes is gauche else lyapunov), 0.5, 1.0), cmap="gray",
                    vmin=0, vmax=1, **cadre)
        axes.set_xticks(range(-180, 181, 90))
        axes.set_yticks(range(-180, 181, 90))
        axes.set_xlabel("rod 1 (degrees)", fontsize=8)
        axes.tick_params(labelsize=7)
    gauche.set_ylabel("rod 2 (degrees)", fontsize=8)
    finis = bascule[np.isfinite(bascule)]
    bas = finis.min() if finis.size else 0.001
    image = gauche.imshow(np.ma.masked_invalid(bascule), cmap="viridis",
                          norm=matplotlib.colors.LogNorm(vmin=bas, vmax=max(a.duration, bas * 10)), **cadre)
    barre = figure.colorbar(image, ax=gauche, shrink=0.85)
    barre.set_label("time to the first flip (s); white: none", fontsize=8)
    barre.ax.tick_params(labelsize=7)
    gauche.set_title(f"flip time, up to {a.duration:g} s", fontsize=9)
    bas, haut = trace_carte.echelle_lyapunov(lyapunov)
    image = droite.imshow(np.ma.masked_invalid(lyapunov), cmap="magma", vmin=bas, vmax=haut, **cadre)
    barre = figure.colorbar(image, ax=droite, shrink=0.85, extend="max")
    barre.set_label("largest exponent (1/s)", fontsize=8)
    barre.ax.tick_params(labelsize=7)
    droite.set_title(f"largest Lyapunov exponent over {a.duration:g} s", fontsize=9)
    figure.suptitle(f"Double pendulum from rest, classic RK4, g/l = 98.1 s$^{{-2}}$, {a.size} × {a.size} starts",
                    fontsize=9)
    figure.savefig(sortie)
    plt.close(figure)


def main(arguments):
    p = argparse.ArgumentParser(prog="figure_lyapunov.py", description=__doc__.split("\n")[0])
    p.add_argument("fil_carte")
    p.add_argument("sortie", metavar="OUT.png")
    p.add_argument("--size", type=int, default=96)
    p.add_argument("--duration", type=float, default=10.0)
    p.add_argument("--threads", type=int, default=os.cpu_count() or 1)
    a = p.parse_args(arguments)
    with tempfile.TemporaryDirectory() as dossier:
        bascule = calcule(a.fil_carte, dossier, a, "flip")
        lyapunov = calcule(a.fil_carte, dossier, a, "lyapunov")
    dessine(bascule, lyapunov, a, a.sortie)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
