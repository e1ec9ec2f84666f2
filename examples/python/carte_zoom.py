"""A flip-time map loaded from fil_carte's .npy, and a zoom into it computed from Python: the square
of the map where neighbouring starts differ most, mapped again at full size
(fil_pendulaire.flip_map, the same numbers as fil_carte's).

  fil_carte --size 128 --duration 10 --npy carte.npy
  PYTHONPATH=build/test/python /usr/bin/python3 examples/python/carte_zoom.py carte.npy
      [--duration S] [--zoom K] [--png FILE] [--save-zoom FILE]

The map's ranges are fil_carte's defaults (-180 to 180 degrees on both axes), its chain the
double pendulum by rk4; the duration must be the one the map was made with. Prints the zoom's
ranges, "x_range MIN,MAX" and "y_range MIN,MAX", and the share of its starts that flipped.
"""

import argparse

import matplotlib.colors as couleurs
import matplotlib.pyplot as plt
import numpy as np

import fil_pendulaire as fp


def carre_le_plus_vif(carte, cote):
    """The corner (column, row) of the cote x cote square whose neighbouring pixels' flip times
    differ most (in log), where the map is most tangled."""
    journal = np.log10(np.where(np.isfinite(carte), carte, np.nanmax(carte[np.isfinite(carte)]) * 10))
    ecarts = np.abs(np.diff(journal, axis=0))[:, :-1] + np.abs(np.diff(journal, axis=1))[:-1, :]
    meilleur, coin = -1.0, (0, 0)
    for j in range(0, ecarts.shape[0] - cote + 1, max(1, cote // 2)):
        for i in range(0, ecarts.shape[1] - cote + 1, max(1, cote // 2)):
            somme = float(np.nansum(ecarts[j:j + cote, i:i + cote]))
            if somme > meilleur:
                meilleur, coin = somme, (i, j)
    return coin


def dessine(ax, carte, x, y, titre):
    finies = carte[np.isfinite(carte)]
    echelle = couleurs.LogNorm(vmin=max(finies.min(), 1e-3), vmax=finies.max()) if finies.size else None
    ax.imshow(carte, origin="lower", extent=[x[0], x[1], y[0], y[1]], norm=echelle, cmap="viridis",
              interpolation="nearest")
    ax.set_title(titre)
    ax.set_xlabel("rod 1 (degrees)")
    ax.set_ylabel("rod 2 (degrees)")


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("npy")
    p.add_argument("--duration", type=float, default=10.0)
    p.add_argument("--zoom", type=int, default=8, help="the zoom's factor: the square is the map's side over it")
    p.add_argument("--png", default="carte_zoom.png")
    p.add_argument("--save-zoom", help="the zoom's map as .npy")
    a = p.parse_args()
    carte = np.load(a.npy)
    hauteur, largeur = carte.shape
    cote = max(2, min(largeur, hauteur) // a.zoom)
    i, j = carre_le_plus_vif(carte, cote)
    # The square's edges are the map's cell edges: pixel i spans [-180 + 360 i / W, -180 + 360 (i + 1) / W].
    x = (-180 + 360 * i / largeur, -180 + 360 * (i + cote) / largeur)
    y = (-180 + 360 * j / hauteur, -180 + 360 * (j + cote) / hauteur)
    zoom = fp.flip_map(size=[largeur, hauteur], x_range=x, y_range=y, duration=a.duration)
    print(f"x_range {x[0]!r},{x[1]!r}")
    print(f"y_range {y[0]!r},{y[1]!r}")
    print(f"flipped {np.isfinite(zoom).mean()!r}")
    if a.save_zoom:
        np.save(a.save_zoom, zoom)
    fig, (gauche, droite) = plt.subplots(1, 2, figsize=(11, 5))
    dessine(gauche, carte, (-180, 180), (-180, 180), f"{a.npy}: flip time (s)")
    gauche.add_patch(plt.Rectangle((x[0], y[0]), x[1] - x[0], y[1] - y[0], fill=False, color="red"))
    dessine(droite, zoom, x, y, f"zoom x{largeur // cote}")
    fig.tight_layout()
    fig.savefig(a.png, dpi=100)


if __name__ == "__main__":
    main()
