#!/usr/bin/python3
"""Throughput of fil without a window, in simulated seconds per wall-clock second, for the eight
programs' configurations, beside the NumPy reference (reference_numpy.py: the same equations,
classic RK4) measured in the same run; and the cost of writing the CSV at one row per 10 steps
against the simulation alone.

  bench/debit.py [BUILD_DIRECTORY] [SIMULATED_SECONDS]

Defaults: build/test and 20 s, stretched for the fast configurations to about a second of wall
time (the NumPy reference simulates a tenth of the given time). Each figure is the best of three
runs, less the time fil takes to start and end (a run of zero seconds). Prints one Markdown table.
"""

import os
import re
import subprocess
import sys
import tempfile
import time

import reference_numpy

RACINE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NOMS_INTEGRATEURS = {"QuatreEtapes": "four-stage", "Euler": "euler", "RK4Classique": "rk4"}
ESSAIS = 3
TOUS_LES_PAS = 1_000_000_000  # rows every so many steps: only the start (and a runaway) is written


def programmes():
    """The eight programs' rows: (name, masses, integrator option, slow-down, threshold)."""
    motif = re.compile(r"^FIL_PROGRAMME\((\w+),\s*(\d+),\s*(\w+),\s*([\d.]+),\s*([\d.]+)\)")
    with open(os.path.join(RACINE, "simulation", "include", "programmes.def"), encoding="ascii") as f:
        for ligne in f:
            m = motif.match(ligne)
            if m:
                yield m[1], int(m[2]), NOMS_INTEGRATEURS[m[3]], m[4], m[5]


def lance_fil(fil, options, secondes, sortie, lignes):
    """Wall seconds of one headless run, and the simulated seconds it reached."""
    debut = time.perf_counter()
    r = subprocess.run([fil, *options, "--duration", str(secondes), "--csv", sortie, "--every", str(lignes)],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
    mur = time.perf_counter() - debut
    if r.returncode == 0:
        return mur, secondes
    if r.returncode == 3:  # runaway: the last row is where it stopped
        if sortie == "/dev/null":  # the same run as one written to a file: its caller knows where
            return mur, None
        with open(sortie, encoding="ascii") as f:
            return mur, float(f.readlines()[-1].split(",", 1)[0])
    sys.exit(f"debit.py: {' '.join(options)}: status {r.returncode}: {r.stderr.decode(errors='replace')}")


def duree_pour_une_seconde(fil, options, secondes, sortie):
    """Simulated seconds that take about a second of wall time (at least `secondes`), so that
    starting the process weighs little; a run that runs away stops sooner anyway."""
    mur, simule = lance_fil(fil, options, secondes, sortie, TOUS_LES_PAS)
    if simule < secondes or mur >= 0.5:
        return secondes
    return round(secondes * min(1000.0, 1.0 / mur))


def meilleur(fonction):
    """The fastest of ESSAIS runs: (wall s, simulated s)."""
    return min((fonction() for _ in range(ESSAIS)), key=lambda r: r[0] / max(r[1], 1e-9))


def main(arguments):
    construction = arguments[0] if arguments else os.path.join(RACINE, "build", "test")
    secondes = float(arguments[1]) if len(arguments) > 1 else 20.0
    fil = os.path.join(construction, "simulation", "fil")
    if not os.access(fil, os.X_OK):
        sys.exit(f"debit.py: {fil} is missing; build the project first")
    secondes_numpy = secondes / 10
    numpy = {}
    print(f"fil: at least {secondes:g} simulated s per run; NumPy reference: {secondes_numpy:g} s; best of {ESSAIS}.\n")
    print("| program | N | integrator | fil, simulated s per wall s | with CSV every 10 steps | CSV cost, file "
          "| CSV cost, /dev/null | NumPy classic RK4, same N | fil / NumPy |")
    print("|---|---:|---|---:|---:|---:|---:|---:|---:|")
    with tempfile.TemporaryDirectory() as dossier:
        csv = os.path.join(dossier, "run.csv")
        configurations = list(programmes())
        configurations += [(f"fil --integrator rk4 --masses {n}", n, "rk4", "3", "628.3185307179587")
                           for n in sorted({c[1] for c in configurations})]
        for nom, masses, integrateur, ralenti, seuil in configurations:
            options = ["--masses", str(masses), "--integrator", integrateur, "--slowdown", ralenti,
                       "--threshold", seuil]
            duree = duree_pour_une_seconde(fil, options, secondes, csv)
            depart = meilleur(lambda: lance_fil(fil, options, 0, csv, TOUS_LES_PAS))[0]
            mur, simule = meilleur(lambda: lance_fil(fil, options, duree, csv, TOUS_LES_PAS))
            mur_csv, simule_csv = meilleur(lambda: lance_fil(fil, options, duree, csv, 10))
            mur_nul = meilleur(lambda: (lance_fil(fil, options, duree, "/dev/null", 10)[0], simule))[0]
            mur, mur_csv, mur_nul = mur - depart, mur_csv - depart, mur_nul - depart
            if masses not in numpy:
                numpy[masses] = meilleur(lambda: chronometre_numpy(masses, secondes_numpy))
            debit, debit_csv = simule / mur, simule_csv / mur_csv
            debit_numpy = numpy[masses][1] / numpy[masses][0]
            cout, cout_nul = mur_csv / mur - 1, mur_nul / mur - 1
            print(f"| {nom} | {masses} | {integrateur} | {debit:.0f} | {debit_csv:.0f} | {cout:+.0%} | {cout_nul:+.0%} "
                  f"| {debit_numpy:.2f} | {debit / debit_numpy:.0f} |")
    print("\nCSV cost: the extra wall time of writing one row per 10 steps (with its energies), to a file in the "
          "temporary directory or to /dev/null (formatting alone), as a share of the simulation's own time.")
    return 0


def chronometre_numpy(masses, secondes):
    debut = time.perf_counter()
    reference_numpy.simule(masses, secondes)
    return time.perf_counter() - debut, secondes


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
