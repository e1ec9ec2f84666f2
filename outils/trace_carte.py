#!/usr/bin/python3
"""Draws a flip-time map or a Lyapunov map written by fil_carte as a PNG picture.

  trace_carte.py MAP.npy [--png FILE] [the map's options: --masses N --integrator NAME --step S
                 --gravity G --velocities LIST --duration S --rods I,J --x-range MIN,MAX
                 --y-range MIN,MAX --mode MODE --measure flip|lyapunov]

The map's options say what the map holds, for the axes and the title; fil_carte passes its own
(and prints this command after a map made without --png). A value that starts with '-' goes after
an equals sign: --x-range=-180,0. The picture: the time to the first flip
on a logarithmic colour scale, the starts that never flipped within the duration (+inf) in white,
those whose run stopped before a flip (NaN: a runaway) in grey, axes in degrees from the downward
vertical. A Lyapunov map (--measure lyapunov): the largest exponent on a linear colour scale
from 0 to its 99th percentile (a few outliers would otherwise wash the map out), those whose run
stopped in grey. Exit status 0, 64 for a command line that is not accepted, 65 for a file that is not a
map, 74 when the picture cannot be written.
"""

import argparse
import sys

import numpy as np


def pyplot():
    """Matplotlib, loaded once the map has been read (it takes a second to start)."""
    import matplotlib  # pylint: disable=import-outside-toplevel

    matplotlib.use("Agg")  # files only: no display is needed
    import matplotlib.pyplot  # pylint: disable=import-outside-toplevel

    return matplotlib.pyplot


def paire(texte, conversion):
    """'A,B' as two values."""
    morceaux = texte.split(",")
    if len(morceaux) != 2:
        raise argparse.ArgumentTypeError(f"'{texte}' is not two values separated by a comma")
    return tuple(conversion(m) for m in morceaux)


def lis_arguments(arguments):
    p = argparse.ArgumentParser(prog="trace_carte.py", description="Draws a flip-time map of fil_carte as PNG.")
    p.add_argument("carte", metavar="MAP.npy", help="the map written by fil_carte --npy")
    p.add_argument("--png", help="the picture (default: the map's name with .png)")
    p.add_argument("--masses", type=int, default=2)
    p.add_argument("--integrator", default="rk4", help="as fil names it")
    p.add_argument("--step", type=float, default=0.001, help="s")
    p.add_argument("--gravity", type=float, default=98.1, help="s^-2")
    p.add_argument("--velocities", default="0", help="degrees/s, as fil's --velocities")
    p.add_argument("--duration", type=float, default=10.0, help="the map's cap on simulated time, s")
    p.add_argument("--rods", type=lambda t: paire(t, int), default=(1, 2))
    p.add_argument("--x-range", type=lambda t: paire(t, float), default=(-180.0, 180.0))
    p.add_argument("--y-range", type=lambda t: paire(t, float), default=(-180.0, 180.0))
    p.add_argument("--mode", default="exact", choices=["exact", "vector"])
    p.add_argument("--measure", default="flip", choices=["flip", "lyapunov"])
    try:
        return p.parse_args(arguments)
    except SystemExit as e:
        sys.exit(0 if e.code == 0 else 64)


def titre(a, carte):
    """What was computed, in words."""
    noms = {2: "Double pendulum", 3: "Triple pendulum"}
    chaine = noms.get(a.masses, f"Chain of {a.masses} masses")
    repos = all(float(v) == 0.0 for v in a.velocities.split(","))
    integrateurs = {"rk4": "classic RK4", "four-stage": "four-stage scheme", "euler": "explicit Euler",
                    "rattle": "RATTLE", "rattle4": "RATTLE of order 4"}
    mode = " (vector mode)" if a.mode == "vector" else ""
    hauteur, largeur = carte.shape
    mesure = (f"largest Lyapunov exponent over {a.duration:g} s" if a.measure == "lyapunov"
              else f"time to the first flip, up to {a.duration:g} s")
    return (f"{chaine}{' released from rest' if repos else ''}: {mesure}\n"
            f"{integrateurs.get(a.integrator, a.integrator)}{mode}, step {a.step * 1000:g} ms, g/l = {a.gravity:g} s$^{{-2}}$, "
            f"{largeur} × {hauteur} starts")


def echelle_lyapunov(carte):
    """The colour scale of a Lyapunov map: 0 to the 99th percentile of its finite exponents."""
    finis = carte[np.isfinite(carte)]
    haut = float(np.percentile(finis, 99)) if finis.size else 1.0
    return 0.0, haut if haut > 0 else 1.0


def dessine_lyapunov(a, carte, figure, axes, cadre):
    """The exponents on a linear scale; grey beneath where the run stopped."""
    import matplotlib.patches  # pylint: disable=import-outside-toplevel

    plt = pyplot()
    bas, haut = echelle_lyapunov(carte)
    palette = plt.get_cmap("magma").copy()
    palette.set_bad((0, 0, 0, 0))
    axes.imshow(np.where(np.isnan(carte), 0.5, 1.0), cmap="gray", vmin=0, vmax=1, **cadre)
    image = axes.imshow(np.ma.masked_invalid(carte), cmap=palette, vmin=bas, vmax=haut, **cadre)
    barre = figure.colorbar(image, ax=axes, shrink=0.9, extend="max")
    barre.set_label("largest Lyapunov exponent (1/s)")
    if np.isnan(carte).any():
        axes.legend(handles=[matplotlib.patches.Patch(facecolor="0.5", label="run stopped (runaway)")],
                    loc="upper right", fontsize=8, framealpha=0.9)


def axes_et_titre(a, carte, axes):
    """Axes in degrees and the title, either measure."""
    import matplotlib.ticker  # pylint: disable=import-outside-toplevel

    for axe, (debut, fin) in ((axes.xaxis, a.x_range), (axes.yaxis, a.y_range)):
        if fin - debut >= 180:
            axe.set_major_locator(matplotlib.ticker.MultipleLocator(45 if fin - debut <= 360 else 90))
    i, j = a.rods
    axes.set_xlabel(f"rod {i}: starting angle (degrees from the downward vertical)")
    axes.set_ylabel(f"rod {j}: starting angle (degrees)")
    axes.set_title(titre(a, carte), fontsize=10)


def dessine(a, carte, sortie):
    """The picture of the map."""
    import matplotlib.colors  # pylint: disable=import-outside-toplevel
    import matplotlib.patches  # pylint: disable=import-outside-toplevel

    plt = pyplot()
    finis = carte[np.isfinite(carte)]
    bas = finis.min() if finis.size else a.step
    haut = max(a.duration, bas * 10)
    palette = plt.get_cmap("viridis").copy()
    palette.set_bad((0, 0, 0, 0))  # +inf and NaN show the layer beneath
    figure, axes = plt.subplots(figsize=(8.0, 6.8), dpi=100, layout="constrained")
    # Degrees the same length across and up, unless the window is much longer one way.
    rapport = (a.x_range[1] - a.x_range[0]) / (a.y_range[1] - a.y_range[0])
    cadre = {"origin": "lower", "extent": (*a.x_range, *a.y_range), "interpolation": "nearest",
             "aspect": "equal" if 0.25 <= rapport <= 4 else "auto"}
    if a.measure == "lyapunov":
        dessine_lyapunov(a, carte, figure, axes, cadre)
        axes_et_titre(a, carte, axes)
        figure.savefig(sortie)
        plt.close(figure)
        return
    # Beneath the map: white where no rod flipped (+inf), grey where the run stopped (NaN).
    axes.imshow(np.where(np.isnan(carte), 0.5, 1.0), cmap="gray", vmin=0, vmax=1, **cadre)
    image = axes.imshow(np.ma.masked_invalid(carte), cmap=palette,
                        norm=matplotlib.colors.LogNorm(vmin=bas, vmax=haut), **cadre)
    barre = figure.colorbar(image, ax=axes, shrink=0.9)
    barre.set_label("time to the first flip (s), logarithmic scale")
    # Ticks at 1, 2 and 5 of each decade, written as plain numbers.
    barre.set_ticks([v for v in (m * 10.0 ** e for e in range(-4, 7) for m in (1, 2, 5)) if bas <= v <= haut])
    barre.set_ticklabels([f"{v:g}" for v in barre.get_ticks()])
    barre.minorticks_off()
    axes_et_titre(a, carte, axes)
    legendes = [matplotlib.patches.Patch(facecolor="white", edgecolor="black",
                                         label=f"no flip within {a.duration:g} s")]
    if np.isnan(carte).any():
        legendes.append(matplotlib.patches.Patch(facecolor="0.5", label="run stopped (runaway)"))
    axes.legend(handles=legendes, loc="upper right", fontsize=8, framealpha=0.9)
    figure.savefig(sortie)
    plt.close(figure)


def main(arguments):
    a = lis_arguments(arguments)
    try:
        carte = np.load(a.carte, allow_pickle=False)
    except (OSError, ValueError) as e:
        print(f"trace_carte.py: {a.carte}: not a map ({e})", file=sys.stderr)
        return 65
    if carte.ndim != 2 or carte.dtype != np.float64:
        print(f"trace_carte.py: {a.carte}: not a map (an array of {carte.ndim} dimensions of {carte.dtype})",
              file=sys.stderr)
        return 65
    sortie = a.png if a.png else a.carte.removesuffix(".npy") + ".png"
    try:
        dessine(a, carte, sortie)
    except OSError as e:
        print(f"trace_carte.py: cannot write {sortie}: {e.strerror}", file=sys.stderr)
        return 74
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
