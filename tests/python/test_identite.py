"""The module's numbers against the programs': run(), compare() and spread() against fil --csv of
the same options, unit chains and real pendulums (with the energy balance's D and W), a Chain
stepped from Python against the same run, flip_map() against fil_carte's .npy; every double the
same, bit for bit."""

import subprocess

import numpy as np
import pytest

import fil_pendulaire as fp
from conftest import FIL_CARTE, avec_bilan, colonnes_de_run, csv_de_fil, fil, memes_bits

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

# Real pendulums: masses and lengths of their own alone (lab-frame energies, no balance), then with
# friction, drag and a drive in turn and together (the columns D and W), for the integrators of
# the general equations and RATTLE's.
REELS = [
    dict(masses=3, mass_values=[2, 1, 0.5], lengths=[1, 0.5, 0.8], angles=[100, 60, 30], gravity=9.81,
         duration=1),
    dict(masses=3, integrator="rk4", mass_values=[2, 1, 0.5], lengths=[1, 0.5, 0.8], joint_friction=[0.01, 0.02, 0],
         air_drag=[0, 0.1, 0.05], drive_y=0.05, drive_omega=30, angles=[120, 90, 45], every=7, duration=1),
    dict(masses=2, integrator="four-stage", joint_friction=0.05, angles=[150, 20], duration=0.8),
    dict(masses=4, integrator="euler", accelerations="linear", air_drag=0.2, lengths=[0.4, 0.3, 0.2, 0.1],
         step=0.0005, duration=0.5),
    dict(masses=2, integrator="rattle4", lengths=[1, 0.6], mass_values=[1, 3], drive_x=0.02, drive_omega=40,
         drive_phase=[30, 0], every=3, duration=1),
    dict(masses=2, integrator="rattle", gravity=9.81, drive_y=0.1, drive_omega=60, joint_friction=0.001,
         angles=[170, 170], every=10, duration=2),
]


def nom(depart):
    return ",".join(f"{c}={v}" for c, v in depart.items())


@pytest.mark.parametrize("depart", DEPARTS + REELS, ids=nom)
def test_run_donne_les_nombres_de_fil_csv(depart):
    attendu, statut = csv_de_fil(**depart)
    r = fp.run(**depart)
    assert memes_bits(r.time, attendu[:, 0])
    assert memes_bits(colonnes_de_run(r, avec_bilan(depart)), attendu[:, 1:])
    assert r.status == {0: "done", 1: "unsolved", 3: "runaway"}[statut]
    if not avec_bilan(depart):
        # A chain that nothing brakes or drives: D and W are zeros, as they are.
        assert not r.dissipated.any() and not r.drive_work.any()


def test_le_run_qui_s_emballe_finit_sur_l_etat_de_fil():
    r = fp.run(**DEPARTS[-1])
    assert r.status == "runaway"
    assert np.abs(r.velocities[-1]).max() > 5


@pytest.mark.parametrize("plusieurs", [
    dict(integrators=["euler", "four-stage", "rk4", "rattle"], masses=2, step=0.01, threshold=10, duration=3),
    dict(count=4, degrees=0.5, masses=3, integrator="rk4", every=5, duration=1),
    dict(integrators=["rk4", "rattle4"], masses=2, lengths=[1, 0.5], mass_values=[1, 2], air_drag=0.1, drive_y=0.03,
         drive_omega=50, every=20, duration=2),
], ids=["compare", "spread", "compare-reel"])
def test_compare_et_spread_donnent_les_groupes_du_csv(plusieurs):
    options = dict(plusieurs)
    if "integrators" in options:
        runs = fp.compare(options.pop("integrators"), **options)
        attendu, _ = csv_de_fil(compare=plusieurs["integrators"], **options)
    else:
        compte, degres = options.pop("count"), options.pop("degrees")
        runs = fp.spread(compte, degres, **options)
        attendu, _ = csv_de_fil(spread=f"{compte},{degres}", **options)
    bilan = avec_bilan(options)
    largeur = 2 * runs[0].angles.shape[1] + (6 if bilan else 4)
    assert len(runs) * largeur + 1 == attendu.shape[1]
    for k, r in enumerate(runs):
        assert memes_bits(r.time, attendu[:, 0])
        assert memes_bits(colonnes_de_run(r, bilan), attendu[:, 1 + k * largeur:1 + (k + 1) * largeur])
    if "integrators" in plusieurs:
        assert [r.integrator for r in runs] == plusieurs["integrators"]
    if "euler" in plusieurs.get("integrators", []):
        # At 10 ms Euler passes 10 rad/s while the others do not: its columns read NaN from then on.
        assert [r.status for r in runs] == ["stopped", "done", "done", "done"]


@pytest.mark.parametrize("depart", DEPARTS[:6] + REELS, ids=nom)
def test_une_chaine_pas_a_pas_suit_le_run(depart):
    options = {c: v for c, v in depart.items() if c not in ("duration", "every")}
    r = fp.run(duration=depart["duration"], **options)
    c = fp.Chain(**options)
    tous = fp.run(duration=depart["duration"], **options, every=1)
    angles, vitesses = c.angles, c.velocities
    for ligne in range(1, len(tous.time)):
        assert c.step(1) == 1
        assert memes_bits(angles, tous.angles[ligne]) and memes_bits(vitesses, tous.velocities[ligne])
    assert memes_bits([c.time, c.kinetic_energy, c.potential_energy, c.total_energy, c.dissipated, c.drive_work],
                      [r.time[-1], r.kinetic[-1], r.potential[-1], r.total[-1], r.dissipated[-1], r.drive_work[-1]])


def test_un_run_reel_repris_d_un_fichier_compte_d_et_w_comme_fil(dossier):
    # D and W go on from those of the row the run starts from, in fil's CSV and the module's alike.
    options = dict(REELS[1], duration=0.5)
    depart = str(dossier / "depart.csv")
    assert fil("--csv=" + depart, **options).returncode == 0
    # The file gives the start, and the pendulum's settings with it.
    suite = dict(start=depart + "@0.35", duration=0.5)
    attendu, _ = csv_de_fil(**suite)
    r = fp.run(**suite)
    assert attendu[0, -2] > 0 and attendu[0, -1] != 0
    assert memes_bits(colonnes_de_run(r, True), attendu[:, 1:])
    c = fp.Chain(**{k: v for k, v in suite.items() if k not in ("duration", "every")})
    c.step(500)
    assert memes_bits([c.time, c.dissipated, c.drive_work], [r.time[-1], r.dissipated[-1], r.drive_work[-1]])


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
