"""The README's four example scripts (examples/python/), run as a user runs them with Matplotlib
drawing into files, their printed numbers checked against the programs: the sweep's flip times
against the diagonal of fil_carte's map of the same starts, the energy drifts against fil --csv
--compare, the zoom against fil_carte's map of the ranges it printed, the damped chain's budget
against fil --csv's columns."""

import os
import subprocess
import sys

import numpy as np

from conftest import FIL_CARTE, csv_de_fil, memes_bits

EXEMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "python")


def exemple(dossier, nom, *arguments):
    env = dict(os.environ, MPLBACKEND="Agg")
    r = subprocess.run([sys.executable, os.path.join(EXEMPLES, nom), *arguments], cwd=dossier, env=env,
                       capture_output=True, text=True, check=False)
    assert r.returncode == 0, r.stderr
    return [ligne.split() for ligne in r.stdout.splitlines()]


def carte_de_fil_carte(dossier, *arguments):
    r = subprocess.run([FIL_CARTE, "--npy", "attendue.npy", "--overwrite", *arguments], cwd=dossier,
                       capture_output=True, text=True, check=False)
    assert r.returncode == 0, r.stderr
    return np.load(dossier / "attendue.npy")


def test_le_balayage_donne_la_diagonale_de_la_carte(dossier):
    lignes = exemple(dossier, "balayage_double.py", "--points", "12", "--from", "100", "--to", "180",
                     "--duration", "4", "--png", "b.png")
    carte = carte_de_fil_carte(dossier, "--size", "12", "--x-range", "100,180", "--y-range", "100,180",
                               "--duration", "4")
    assert memes_bits([float(t) for _, t in lignes], np.diagonal(carte))
    assert np.isfinite(np.diagonal(carte)).sum() >= 6
    assert (dossier / "b.png").stat().st_size > 0


def test_les_derives_sont_celles_de_fil_compare(dossier):
    lignes = exemple(dossier, "derive_energie.py", "--masses", "3", "--duration", "4", "--png", "d.png")
    integrateurs = [nom for nom, _, _ in lignes]
    attendu, _ = csv_de_fil(compare=integrateurs, masses=3, step=0.001, duration=4, every=10)
    largeur = 2 * 3 + 4
    ecarts = [np.nanmax(np.abs(attendu[:, largeur * (k + 1)])) for k in range(len(integrateurs))]
    assert memes_bits([float(e) for _, e, _ in lignes], ecarts)
    derive = dict(zip(integrateurs, ecarts))
    # Euler adds energy at every step; the fourth-order schemes keep it best.
    assert derive["euler"] == max(ecarts) and max(derive["rk4"], derive["rattle4"]) < derive["rattle"]
    assert (dossier / "d.png").stat().st_size > 0


def test_le_zoom_est_la_carte_de_fil_carte_de_ses_bornes(dossier):
    carte_de_fil_carte(dossier, "--size", "32", "--duration", "3")
    os.rename(dossier / "attendue.npy", dossier / "carte.npy")
    lignes = exemple(dossier, "carte_zoom.py", "carte.npy", "--duration", "3", "--zoom", "8", "--save-zoom",
                     "zoom.npy", "--png", "z.png")
    bornes = {ligne[0]: ligne[1] for ligne in lignes}
    attendue = carte_de_fil_carte(dossier, "--size", "32", "--duration", "3", "--x-range", bornes["x_range"],
                                  "--y-range", bornes["y_range"])
    zoom = np.load(dossier / "zoom.npy")
    assert memes_bits(zoom, attendue)
    assert float(bornes["flipped"]) == np.isfinite(attendue).mean()
    # The zoom is a square of 4 of the map's cells, 45 degrees a side.
    x = [float(v) for v in bornes["x_range"].split(",")]
    assert x[1] - x[0] == 45.0
    assert (dossier / "z.png").stat().st_size > 0


def test_le_bilan_de_la_chaine_amortie_est_celui_de_fil(dossier):
    lignes = dict(exemple(dossier, "chaine_amortie.py", "--masses", "4", "--duration", "20", "--png", "a.png"))
    attendu, statut = csv_de_fil(masses=4, gravity=9.81, joint_friction=0.3, air_drag=0.1, integrator="rk4",
                                 duration=20, every=10)
    assert statut == 0
    # t, 4 angles, 4 velocities, kinetic, potential, total, relative_change, dissipated, drive_work
    total, ecart, dissipee = attendu[:, 11], attendu[:, 12], attendu[:, 13]
    assert memes_bits([float(lignes["dissipated"]), float(lignes["balance"])],
                      [dissipee[-1], np.max(np.abs(ecart))])
    hauteur = 9.81 * 4 * 5 / 2  # J: from the horizontal start to hanging at rest
    assert float(lignes["above_rest"]) == total[-1] + hauteur
    # Friction took most of the energy, never gave any back, and E + D held.
    assert float(lignes["above_rest"]) < 0.2 * hauteur and np.all(np.diff(dissipee) >= 0)
    assert float(lignes["balance"]) < 1e-9
    assert (dossier / "a.png").stat().st_size > 0
