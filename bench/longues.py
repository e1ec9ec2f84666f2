#!/usr/bin/python3
"""The long runs that the test command has no time for, with fil as a user runs it.

  bench/longues.py FIL [--only defaults|energy|four-stage]

1. fil's defaults hold chains of 300, 1000 and 5000 masses hanging 0.05 degrees off the vertical
   for 600 s, and of 100000 masses for 60 s: the exit status, the largest angular velocity of any rod at any row, and the largest
   change of the total energy relative to g N (N + 1) / 2.
2. The energy over long runs: the double pendulum from 150, 120 degrees for 1000 s with every
   integrator; a chain of 1000 masses swinging from 30 degrees for 300 s; and chains released
   from the horizontal, whose free end whips round faster than any fixed step follows: 100 masses
   at 0.5 ms for 600 s, 1000 masses at 1 ms for 120 s. Each with the symplectic ones and classic
   RK4: the mean and largest |change| over the first and the last tenth of the run.
3. What fil did before for those chains, the four-stage scheme at 1 ms (threshold 1e6 rad/s, as
   the issue's measurements): the time at which each runs away.
Prints Markdown tables (docs/performance.md); takes a few minutes.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

import numpy as np


def lance(fil, arguments, dossier):
    """Runs fil without a window; (status, standard error, seconds of wall clock)."""
    debut = time.monotonic()
    r = subprocess.run([fil, *arguments], cwd=dossier, capture_output=True, text=True, check=False)
    return r.returncode, r.stderr, time.monotonic() - debut


def colonnes(chemin):
    """(names, rows) of a CSV written by fil --csv."""
    with open(chemin, encoding="ascii") as f:
        f.readline()
        noms = f.readline().strip().split(",")
    return noms, np.loadtxt(chemin, delimiter=",", skiprows=2, ndmin=2)


def defauts(fil, dossier):
    print("\n### fil's defaults near rest\n")
    print("| masses | command | status | largest \\|omega\\| (rad/s) | largest \\|dE\\| / (g N (N+1)/2) "
          "| wall clock (s) |")
    print("|---:|---|---:|---:|---:|---:|")
    for masses, duree in ((300, 600), (1000, 600), (5000, 600), (100000, 60)):
        arguments = ["--masses", str(masses), "--angles", "0.05", "--duration", str(duree), "--every", "6000",
                     "--csv", "defauts.csv"]
        statut, erreurs, secondes = lance(fil, arguments, dossier)
        noms, rangees = colonnes(os.path.join(dossier, "defauts.csv"))
        omegas = [k for k, nom in enumerate(noms) if nom.startswith("omega_")]
        ecart = noms.index("relative_change")
        print(f"| {masses} | `fil {' '.join(arguments[:4])} --csv run.csv --duration {duree}` | {statut} "
              f"| {np.abs(rangees[:, omegas]).max():.3g} | {np.abs(rangees[:, ecart]).max():.3g} | {secondes:.0f} |")
        if erreurs:
            print(f"|  | stderr: {erreurs.strip()} | | | | |")


def dixiemes(valeurs):
    """Mean and largest |value| of the first and the last tenth."""
    d = len(valeurs) // 10
    premier, dernier = valeurs[:d], valeurs[-d:]
    return premier.mean(), np.abs(premier).max(), dernier.mean(), np.abs(dernier).max()


def energie(fil, dossier):
    print("\n### Energy over long runs\n")
    print("| chain | integrator | duration (s) | status | first tenth: mean, largest \\|dE\\| "
          "| last tenth: mean, largest \\|dE\\| |")
    print("|---|---|---:|---:|---:|---:|")
    cas = [("double pendulum from 150, 120", ["--masses", "2", "--angles", "150,120"], 1000,
            ("euler", "four-stage", "rk4", "rattle", "rattle4")),
           ("1000 masses from 30 degrees", ["--masses", "1000", "--angles", "30"], 300, ("rk4", "rattle", "rattle4")),
           ("100 masses from the horizontal, h = 0.5 ms", ["--masses", "100", "--step", "0.0005"], 600,
            ("rk4", "rattle", "rattle4")),
           ("1000 masses from the horizontal", ["--masses", "1000"], 120, ("rk4", "rattle"))]
    for nom, depart, duree, integrateurs in cas:
        for integrateur in integrateurs:
            arguments = [*depart, "--integrator", integrateur, "--duration", str(duree), "--every", "100",
                         "--threshold", "1000000", "--csv", "energie.csv"]
            statut, _, _ = lance(fil, arguments, dossier)
            noms, rangees = colonnes(os.path.join(dossier, "energie.csv"))
            m1, p1, m2, p2 = dixiemes(rangees[:, noms.index("relative_change")])
            print(f"| {nom} | {integrateur} | {duree} | {statut} | {m1:.3g}, {p1:.3g} | {m2:.3g}, {p2:.3g} |")


def quatre_etapes(fil, dossier):
    print("\n### The four-stage scheme at 1 ms near rest (fil's former default), threshold 1e6 rad/s\n")
    print("| masses | status | runs away at |")
    print("|---:|---:|---|")
    for masses in (300, 500, 1000, 2000, 5000):
        arguments = ["--masses", str(masses), "--angles", "0.05", "--integrator", "four-stage", "--step", "0.001",
                     "--threshold", "1000000", "--duration", "60", "--every", "60000", "--csv", "ancien.csv"]
        statut, erreurs, _ = lance(fil, arguments, dossier)
        temps = re.search(r"\(t = ([0-9.e+-]+) s\): an angular velocity", erreurs)
        print(f"| {masses} | {statut} | {temps.group(1) + ' s' if temps else 'holds for 60 s'} |")


def main():
    lecteur = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    lecteur.add_argument("fil")
    lecteur.add_argument("--only", choices=("defaults", "energy", "four-stage"))
    options = lecteur.parse_args()
    fil = os.path.abspath(options.fil)
    with tempfile.TemporaryDirectory() as dossier:
        if options.only in (None, "defaults"):
            defauts(fil, dossier)
        if options.only in (None, "energy"):
            energie(fil, dossier)
        if options.only in (None, "four-stage"):
            quatre_etapes(fil, dossier)
    return 0


if __name__ == "__main__":
    sys.exit(main())
