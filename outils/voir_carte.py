#!/usr/bin/python3
"""Writes a flip-time map of fil_carte as a page to explore: click a start, watch it in fil.

  voir_carte.py MAP.npy [--html FILE] [--site URL] [the map's options, as trace_carte.py takes
                them: --masses N --integrator NAME --step S --gravity G --velocities LIST
                --duration S --rods I,J --x-range MIN,MAX --y-range MIN,MAX --mode MODE]
                [--angles LIST] [--threshold RAD_PER_S] [--accelerations METHOD]

The page (one file, nothing asked of any other host) shows the map in the colours of
trace_carte.py, one square per start. A click on a start (or the arrow keys and Enter) gives its
two starting angles and its flip time, and three commands to paste: fil showing that start in
its window, fil writing every step of it as CSV (whose first flipping row is the pixel's time, bit
for bit), and fil_carte zooming into a window around it. With --site (the address of the pages of
scripts/web.sh, such as http://localhost:8000/), a link opens fil's page with that start.
Exit status 0, 64 for a command line that is not accepted, 65 for a file that is not a map, 74
when the page cannot be written.
"""

import base64
import html
import io
import json
import os
import shlex
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import trace_carte  # noqa: E402  (the map's options and colours are that script's)


def lis_arguments(arguments):
    """trace_carte.py's options, and this page's own."""
    propres = {"--html": None, "--site": None, "--angles": None, "--threshold": None, "--accelerations": None}
    reste = []
    i = 0
    while i < len(arguments):
        nom, egal, valeur = arguments[i].partition("=")
        if nom in propres:
            if not egal:
                if i + 1 >= len(arguments):
                    print(f"voir_carte.py: {nom} needs a value", file=sys.stderr)
                    sys.exit(64)
                i += 1
                valeur = arguments[i]
            propres[nom] = valeur
        else:
            reste.append(arguments[i])
        i += 1
    a = trace_carte.lis_arguments(reste)
    return a, propres


def image_png(a, carte):
    """The map as a PNG, one pixel per start, row 0 at the bottom, in trace_carte.py's colours."""
    import matplotlib  # pylint: disable=import-outside-toplevel

    matplotlib.use("Agg")
    import matplotlib.colors  # pylint: disable=import-outside-toplevel
    import matplotlib.image  # pylint: disable=import-outside-toplevel

    finis = carte[np.isfinite(carte)]
    bas = finis.min() if finis.size else a.step
    haut = max(a.duration, bas * 10)
    norme = matplotlib.colors.LogNorm(vmin=bas, vmax=haut)
    palette = matplotlib.colormaps["viridis"]
    if a.measure == "lyapunov":
        bas, haut = trace_carte.echelle_lyapunov(carte)
        norme = matplotlib.colors.Normalize(vmin=bas, vmax=haut, clip=True)
        palette = matplotlib.colormaps["magma"]
    couleurs = palette(norme(np.where(np.isfinite(carte), carte, bas)))
    couleurs[np.isposinf(carte)] = (1.0, 1.0, 1.0, 1.0)
    couleurs[np.isnan(carte)] = (0.5, 0.5, 0.5, 1.0)
    tampon = io.BytesIO()
    matplotlib.image.imsave(tampon, couleurs[::-1], format="png")
    return base64.b64encode(tampon.getvalue()).decode("ascii")


def options_chaine(a, propres):
    """fil's options of the map's chain, in fil_carte's words (the axes' angles come per start)."""
    options = ["--masses", str(a.masses), "--integrator", a.integrator]
    if propres["--accelerations"]:
        options += ["--accelerations", propres["--accelerations"]]
    options += ["--step", repr(a.step)]
    if propres["--threshold"]:
        options += ["--threshold", propres["--threshold"]]
    options += ["--gravity", repr(a.gravity), "--velocities", a.velocities]
    return options


def page(a, propres, carte, nom):
    """The page's HTML: the picture, the map's values and what a click needs to know."""
    hauteur, largeur = carte.shape
    donnees = {
        "largeur": largeur, "hauteur": hauteur,
        "x": list(a.x_range), "y": list(a.y_range), "tiges": list(a.rods), "masses": a.masses,
        "autres": propres["--angles"], "duree": a.duration,
        "fil": options_chaine(a, propres),
        "carte": ["fil_carte", "--size", f"{largeur}x{hauteur}", "--rods", f"{a.rods[0]},{a.rods[1]}",
                  "--duration", repr(a.duration), "--mode", a.mode]
                 + (["--measure", "lyapunov"] if a.measure == "lyapunov" else []),
        "site": propres["--site"],
        "nom": os.path.splitext(os.path.basename(nom))[0],
        # The flip times, little-endian doubles, row 0 at yMin: every bit of the map.
        "temps": base64.b64encode(carte.astype("<f8").tobytes()).decode("ascii"),
    }
    if a.measure == "lyapunov":  # a flip map's page stays as it was
        donnees["mesure"] = "lyapunov"
    titre = html.escape(trace_carte.titre(a, carte).replace("$^{-2}$", "⁻²").replace("\n", ". "))
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "voir_carte.html"), encoding="utf-8") as f:
        modele = f.read()
    return (modele.replace("@TITRE@", titre).replace("@IMAGE@", image_png(a, carte))
            .replace("@DONNEES@", json.dumps(donnees).replace("</", "<\\/")))


def main(arguments):
    a, propres = lis_arguments(arguments)
    try:
        carte = np.load(a.carte, allow_pickle=False)
    except (OSError, ValueError) as e:
        print(f"voir_carte.py: {a.carte} is not a map of fil_carte: {e}", file=sys.stderr)
        return 65 if not isinstance(e, FileNotFoundError) else 74
    if carte.ndim != 2 or carte.dtype != np.float64 or carte.size == 0:
        print(f"voir_carte.py: {a.carte} is not a map of fil_carte (a 2-D array of doubles)", file=sys.stderr)
        return 65
    sortie = propres["--html"] or os.path.splitext(a.carte)[0] + ".html"
    try:
        with open(sortie, "w", encoding="utf-8") as f:
            f.write(page(a, propres, carte, a.carte))
    except OSError as e:
        print(f"voir_carte.py: cannot write {sortie}: {e.strerror}", file=sys.stderr)
        return 74
    print(f"Open {sortie} in a browser; a click on a start gives its fil commands ({shlex.quote(sortie)}).")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
