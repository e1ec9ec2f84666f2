"""The module's numbers against the programs': run(), compare() and spread() against fil --csv of
the same options, a Chain stepped from Python against the same run, flip_map() against fil_carte's
.npy; every double the same, bit for bit."""

import subprocess

import numpy as np
import pytest

import fil_pendulaire as fp
from conftest import FIL_CARTE, colonnes_de_run, csv_de_fil, memes_bits

# fil's warning that an integrator cannot hold the chain is the subject of test_erreurs.py.
pytestmark = pytest.mark.filterwarnings("ignore::RuntimeWarning")

# Starts that take each integrator, both acceleration methods, fil's own choices for a long chain,
# rows every few steps with a last row off that grid, a runaway and a step that is not 1 ms.
DEPARTS = [
    dict(masses=2, integrator="rk4", angles=[120, 90], duration=2),
    dict(masses=1, duration=1.5),
    dict(masses=3, integrator="four-stage", angles=[170, -30, 45], velocities=[0, 90, -40], every=7,
         duration=1.2),
    dict(masses=4, integrator="euler", accelerations="linear", step=0.0005, duration=0.8),
    dict(masses=5, integrator="rattle", angles=[100, 80, 60, 40, 20], duration=1),
    dict(masses=2, integrator="rattle4", gravity=30, every=3, duration=1),
    dict(masses=30, duration=0.3),
    dict(masses=2, integrator="euler", step=0.02, threshold=5, duration=5),
]


def nom(depart):
    return ",".join(f"{c}={v}" for c, v in depart.items())


@pytest.mark.parametrize("depart", DEPARTS, ids=nom)
def test_run_donne_les_nombres_de_fil_csv(depart):
    attendu, statut = csv_de_fil(**depart)
    r = fp.run(**depart)
    assert memes_bits(r.time, attendu[:, 0])
    assert memes_bits(colonnes_de_run(r), attendu[:, 1:])
    assert r.status == {0: "done", 1: "unsolved", 3: "runaway"}[statut]


def test_le_run_qui_s_emballe_finit_sur_l_etat_de_fil():
    r = fp.run(**DEPARTS[-1])
    assert r.status == "runaway"
    assert np.abs(r.velocities[-1]).max() > 5


@pytest.mark.parametrize("plusieurs", [
    dict(integrators=["euler", "four-stage", "rk4", "rattle"], masses=2, step=0.01, threshold=10, duration=3),
    dict(count=4, degrees=0.5, masses=3, integrator="rk4", every=5, duration=1),
], ids=["compare", "spread"])
def test_compare_et_spread_donnent_les_groupes_du_csv(plusieurs):
    options = dict(plusieurs)
    if "integrators" in options:
        runs = fp.compare(options.pop("integrators"), **options)
        attendu, _ = csv_de_fil(compare=plusieurs["integrators"], **options)
    else:
        compte, degres = options.pop("count"), options.pop("degrees")
        runs = fp.spread(compte, degres, **options)
        attendu, _ = csv_de_fil(spread=f"{compte},{degres}", **options)
    largeur = 2 * runs[0].angles.shape[1] + 4
    assert len(runs) * largeur + 1 == attendu.shape[1]
    for k, r in enumerate(runs):
        assert memes_bits(r.time, attendu[:, 0])
        assert memes_bits(colonnes_de_run(r), attendu[:, 1 + k * largeur:1 + (k + 1) * largeur])
    if "integrators" in plusieurs:
        # At 10 ms Euler passes 10 rad/s while the others do not: its columns read NaN from then on.
        assert [r.status for r in runs] == ["stopped", "done", "done", "done"]
        assert [r.integrator for r in runs] == plusieurs["integrators"]


@pytest.mark.parametrize("depart", DEPARTS[:6], ids=nom)
def test_une_chaine_pas_a_pas_suit_le_run(depart):
    options = {c: v for c, v in depart.items() if c not in ("duration", "every")}
    r = fp.run(duration=depart["duration"], **options)
    c = fp.Chain(**options)
    tous = fp.run(duration=depart["duration"], **options, every=1)
    angles, vitesses = c.angles, c.velocities
    for ligne in range(1, len(tous.time)):
        assert c.step(1) == 1
        assert memes_bits(angles, tous.angles[ligne]) and memes_bits(vitesses, tous.velocities[ligne])
    assert memes_bits([c.time, c.kinetic_energy, c.potential_energy, c.total_energy],
                      [r.time[-1], r.kinetic[-1], r.potential[-1], r.total[-1]])


@pytest.mark.parametrize("carte", [
    dict(size="5x3", x_range=[60, 170], y_range=[-40, 160], duration=3, threads=2),
    dict(size=4, masses=3, integrator="four-stage", rods=[3, 1], angles=[10, 20, 30], duration=2, threads=1),
    dict(size=[3, 2], mode="vector", duration=4),
], ids=["rk4", "triple", "vector"])
def test_flip_map_donne_la_carte_de_fil_carte(carte, dossier):
    m = fp.flip_map(**carte)
    ligne = [FIL_CARTE, "--npy", str(dossier / "m.npy")]
    for cle, valeur in carte.items():
        if isinstance(valeur, list):
            valeur = ("x" if cle == "size" else ",").join(str(v) for v in valeur)
        ligne.append("--" + cle.replace("_", "-") + "=" + str(valeur))
    r = subprocess.run(ligne, capture_output=True, text=True, check=False)
    assert r.returncode == 0, r.stderr
    assert memes_bits(m, np.load(dossier / "m.npy"))


def test_l_exemple_de_la_documentation_du_paquet_dit_vrai():
    import doctest
    assert doctest.testmod(fp, raise_on_error=True).attempted >= 4
