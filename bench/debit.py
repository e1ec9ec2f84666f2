#!/usr/bin/python3
"""Throughput of fil without a window, in simulated seconds per wall-clock second, for the eight
programs' configurations, beside the NumPy reference (reference_numpy.py: the same equations,
classic RK4) measured in the same run; and the cost of writing the CSV at one row per 10 steps
against the simulation alone.

  bench/debit.py [BUILD_DIRECTORY] [SIMULATED_SECONDS]

Defaults: build/test and 20 s, stretched for the fast configurations to about two seconds of
processor time (the NumPy reference simulates a tenth of the given time). fil's figures are the
processor time (user and system) of the run's own process, which waiting for a processor on a busy
machine does not inflate, less that of a run of zero seconds (starting and ending); each is the
best of five runs, the runs with and without the CSV taken in turn. Prints one Markdown table.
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
ESSAIS = 5
SECONDES_PROCESSEUR = 2.0  # processor time that a run of a fast configuration is stretched to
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
    """Processor seconds of one headless run, and the simulated seconds it reached."""
    with tempfile.TemporaryFile() as erreurs:
        processus = subprocess.Popen([fil, *options, "--duration", str(secondes), "--csv", sortie, "--every",
                                      str(lignes)], stdout=subprocess.DEVNULL, stderr=erreurs)
        _, statut, ressources = os.wait4(processus.pid, 0)
        processus.returncode = os.waitstatus_to_exitcode(statut)
        erreurs.seek(0)
        message = erreurs.read().decode(errors="replace")
    processeur = ressources.ru_utime + ressources.ru_stime
    if processus.returncode == 0:
        return processeur, secondes
    if processus.returncode == 3:  # runaway: the last row is where it stopped
        if sortie == "/dev/null":  # the same run as one written to a file: its caller knows where
            return processeur, None
        with open(sortie, encoding="ascii") as f:
            return processeur, float(f.readlines()[-1].split(",", 1)[0])
    sys.exit(f"debit.py: {' '.join(options)}: status {processus.returncode}: {message}")


def duree_etiree(fil, options, secondes, sortie):
    """Simulated seconds that take about SECONDES_PROCESSEUR of processor time (at least
    `secondes`), so that starting the process weighs little, and how many runs that takes: a
    chain that runs away sooner is run again from the start until the runs add up to it."""
    processeur, simule = lance_fil(fil, options, secondes, sortie, TOUS_LES_PAS)
    duree = secondes
    if simule >= secondes and processeur < SECONDES_PROCESSEUR / 2:
        duree = round(secondes * min(1000.0, SECONDES_PROCESSEUR / max(processeur, 1e-3)))
        processeur, _ = lance_fil(fil, options, duree, sortie, TOUS_LES_PAS)
    return duree, max(1, min(100, round(SECONDES_PROCESSEUR / max(processeur, 1e-3))))


def lance_fil_plusieurs(fil, options, secondes, sortie, lignes, fois, depart):
    """lance_fil `fois` times: processor seconds less the start of each, and simulated seconds."""
    processeur, simule = 0.0, 0.0
    for _ in range(fois):
        p, s = lance_fil(fil, options, secondes, sortie, lignes)
        processeur, simule = processeur + p - depart, simule + (s or 0.0)
    return processeur, simule


def meilleurs(fonctions):
    """Each function's fastest of ESSAIS runs, (processor s, simulated s), the functions taken in
    turn so that a slow spell of the machine falls on all of them alike."""
    essais = [[f() for f in fonctions] for _ in range(ESSAIS)]
    # Runs of one function all stop at the same step; a run to /dev/null does not know which.
    return [min((e[i] for e in essais), key=lambda r: r[0]) for i in range(len(fonctions))]


def meilleur(fonction):
    return meilleurs([fonction])[0]


def main(arguments):
    construction = arguments[0] if arguments else os.path.join(RACINE, "build", "test")
    secondes = float(arguments[1]) if len(arguments) > 1 else 20.0
    fil = os.path.join(construction, "simulation", "fil")
    if not os.access(fil, os.X_OK):
        sys.exit(f"debit.py: {fil} is missing; build the project first")
    secondes_numpy = secondes / 10
    numpy = {}
    print(f"fil: at least {secondes:g} simulated s per run; NumPy reference: {secondes_numpy:g} s; best of {ESSAIS}.\n")
    print("| program | N | integrator | fil, simulated s per processor s | with CSV every 10 steps | CSV cost, file "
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
            duree, fois = duree_etiree(fil, options, secondes, csv)
            depart = meilleur(lambda: lance_fil(fil, options, 0, csv, TOUS_LES_PAS))[0]
            # The run to /dev/null stops where the one written to a file does.
            (seul, simule), (avec_csv, simule_csv), (avec_nul, _) = meilleurs([
                lambda: lance_fil_plusieurs(fil, options, duree, csv, TOUS_LES_PAS, fois, depart),
                lambda: lance_fil_plusieurs(fil, options, duree, csv, 10, fois, depart),
                lambda: lance_fil_plusieurs(fil, options, duree, "/dev/null", 10, fois, depart),
            ])
            if masses not in numpy:
                numpy[masses] = meilleur(lambda: chronometre_numpy(masses, secondes_numpy))
            debit, debit_csv, debit_nul = simule / seul, simule_csv / avec_csv, simule_csv / avec_nul
            debit_numpy = numpy[masses][1] / numpy[masses][0]
            # Per simulated second: a run that runs away stops at the same step with or without rows.
            cout, cout_nul = debit / debit_csv - 1, debit / debit_nul - 1
            print(f"| {nom} | {masses} | {integrateur} | {debit:.0f} | {debit_csv:.0f} | {cout:+.0%} | {cout_nul:+.0%} "
                  f"| {debit_numpy:.2f} | {debit / debit_numpy:.0f} |")
    print("\nCSV cost: the extra processor time per simulated second of writing one row per 10 steps (with its "
          "energies), to a file in the temporary directory or to /dev/null (formatting alone), as a share of the "
          "simulation's own time.")
    return 0


def chronometre_numpy(masses, secondes):
    """Processor time, as for fil (all of the process's threads, should the library use several)."""
    debut = time.process_time()
    reference_numpy.simule(masses, secondes)
    return time.process_time() - debut, secondes


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
