"""What the tests of fil_pendulaire share: the programs the module is checked against (FIL,
FIL_CARTE: their paths in the environment, set by CTest), and their CSV and .npy read back
exactly (the CSV's numbers are written in the shortest form that reads back as the same double)."""

import os
import subprocess

import numpy as np
import pytest

FIL = os.environ.get("FIL", "fil")
FIL_CARTE = os.environ.get("FIL_CARTE", "fil_carte")


def option(cle, valeur):
    """The command-line form of a keyword, as the module writes it."""
    if isinstance(valeur, (list, tuple)):
        valeur = ",".join(str(v) for v in valeur)
    return "--" + cle.replace("_", "-") + "=" + str(valeur)


def fil(*arguments, **options):
    """fil run with these options; its completed process, text in English."""
    ligne = [FIL, *arguments] + [option(c, v) for c, v in options.items()]
    env = {k: v for k, v in os.environ.items() if k not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")}
    return subprocess.run(ligne, capture_output=True, text=True, check=False, env=env)


def csv_de_fil(**options):
    """fil --csv of these options: its rows as an array (t, then each chain's 2N + 4 columns, 2N + 6
    with the energy balance's)."""
    r = fil("--csv=-", **options)
    assert r.returncode in (0, 1, 3), r.stderr
    lignes = r.stdout.splitlines()[2:]
    return np.array([[float(x) for x in ligne.split(",")] for ligne in lignes]), r.returncode


def colonnes_de_run(run, bilan=False):
    """A Run's arrays side by side in the CSV's order, with D and W last for a chain that has the
    energy balance's columns (friction, drag or a drive)."""
    colonnes = [run.angles, run.velocities, run.kinetic, run.potential, run.total, run.relative_change]
    return np.column_stack(colonnes + ([run.dissipated, run.drive_work] if bilan else []))


def avec_bilan(options):
    """Options whose chain has friction, drag or a drive: fil's CSV then has D and W."""
    return any(cle in options for cle in ("joint_friction", "air_drag", "drive_x", "drive_y"))


def memes_bits(a, b):
    """The same doubles, bit for bit (a NaN the CSV reads back is the quiet NaN the module writes)."""
    a = np.ascontiguousarray(a, dtype=np.float64)
    b = np.ascontiguousarray(b, dtype=np.float64)
    return a.shape == b.shape and bool(np.array_equal(a.view(np.uint64), b.view(np.uint64)))


@pytest.fixture
def dossier(tmp_path):
    return tmp_path
