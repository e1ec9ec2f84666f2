#!/usr/bin/python3
"""Throughput of fil without a window, in simulated seconds per processor second, for the eight
programs' configurations, beside the NumPy reference (reference_numpy.py: the same equations,
classic RK4) measured in the same run; and the cost of writing the CSV at one row per 10 steps
against the simulation alone.

  bench/debit.py [BUILD_DIRECTORY] [SIMULATED_SECONDS]

Defaults: build/test and 20 s, stretched for the fast configurations to about two seconds of
processor time (the NumPy reference simulates a tenth of the given time). fil's figures are taken
from the run's own process: its processor time (user and system, all threads), which waiting for
a processor on a busy machine does not inflate, and its wall time, each less that of a run of zero
seconds (starting and ending) and each the best of five runs, the runs with and without the CSV
taken in turn. Prints one Markdown table."""

import os
import re
import subprocess
import sys
import tempfile
import time

import reference_numpy

RACINE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def noms_integrateurs():
    """Each integrator's option name by its enumerator, from their table (integrateurs.def)."""
    motif = re.compile(r'^FIL_INTEGRATEUR\((\w+),\s*[\w/.]+,\s*"([^"]*)"')
    with open(os.path.join(RACINE, "simulation", "include", "integrateurs.def"), encoding="utf-8") as f:
        return dict(m.groups() for m in map(motif.match, f) if m)


NOMS_INTEGRATEURS = noms_integrateurs()
ESSAIS = 5
SECONDES_PROCESSEUR = 2.0  # processor time that a run of a fast configuration is stretched to
TOUS_LES_PAS = 1_000_000_000  # rows every so many steps: only the start (and a runaway) is written


def programmes():
    """The eight programs' rows: (name, masses, integrator option, slow-down, threshold)."""
    motif = re.compile(r"^FIL_PROGRAMME\((\w+),\s*(\d+),\s*(\w+),\s*([\d.]+),\s*([\d.]+)\)")
    with open(os.path.join(RACINE, "programmes", "huit", "programmes.def"), encoding="ascii") as f:
        for ligne in f:
            m = motif.match(ligne)
            if m:
                yield m[1], int(m[2]), NOMS_INTEGRATEURS[m[3]], m[4], m[5]


def lance_fil(fil, options, secondes, sortie, lignes):
    """Processor seconds (every thread) and wall seconds of one headless run, and the simulated
    seconds it reached."""
    with tempfile.TemporaryFile() as erreurs:
        debut = time.perf_counter()
        processus = subprocess.Popen([fil, *options, "--duration", str(secondes), "--csv", sortie, "--every",
                                      str(lignes)], stdout=subprocess.DEVNULL, stderr=erreurs)
        _, statut, ressources = os.wait4(processus.pid, 0)
        mur = time.perf_counter() - debut
        processus.returncode = os.waitstatus_to_exitcode(statut)
        erreurs.seek(0)
        message = erreurs.read().decode(errors="replace")
    processeur = ressources.ru_utime + ressources.ru_stime
    if processus.returncode == 0:
        return processeur, mur, secondes
    if processus.returncode == 3:  # runaway: the last row is where it stopped
        if sortie == "/dev/null":  # the same run as one written to a file: its caller knows where
            return processeur, mur, None
        with open(sortie, encoding="ascii") as f:
            return processeur, mur, float(f.readlines()[-1].split(",", 1)[0])
    sys.exit(f"debit.py: {' '.join(options)}: status {processus.returncode}: {message}")


def duree_etiree(fil, options, secondes, sortie):
    """Simulated seconds that take about SECONDES_PROCESSEUR of processor time (at least
    `secondes`), so that starting the process weighs little, and how many runs that takes: a
    chain that runs away sooner is run again from the start until the runs add up to it."""
    processeur, _, simule = lance_fil(fil, options, secondes, sortie, TOUS_LES_PAS)
    duree = secondes
    if simule >= secondes and processeur < SECONDES_PROCESSEUR / 2:
        duree = round(secondes * min(1000.0, SECONDES_PROCESSEUR / max(processeur, 1e-3)))
        processeur, _, _ = lance_fil(fil, options, duree, sortie, TOUS_LES_PAS)
    return duree, max(1, min(100, round(SECONDES_PROCESSEUR / max(processeur, 1e-3))))


def lance_fil_plusieurs(fil, options, secondes, sortie, lignes, fois, depart):
    """lance_fil `fois` times: processor and wall seconds less those of each start, and simulated
    seconds."""
    processeur, mur, simule = 0.0, 0.0, 0.0
    for _ in range(fois):
        p, m, s = lance_fil(fil, options, secondes, sortie, lignes)
        processeur, mur, simule = processeur + p - depart[0], mur + m - depart[1], simule + (s or 0.0)
    return processeur, mur, simule


def meilleurs(fonctions):
    """For each function, the least processor and the least wall time of ESSAIS runs, and the
    simulated seconds; the functions taken in turn so that a slow spell of the machine falls on
    all of them alike. Runs of one function all stop at the same step."""
    essais = [[f() for f in fonctions] for _ in range(ESSAIS)]
    return [(min(e[i][0] for e in essais), min(e[i][1] for e in essais), essais[0][i][2])
            for i in range(len(fonctions))]


def main(arguments):
    construction = arguments[0] if arguments else os.path.join(RACINE, "build", "test")
    secondes = float(arguments[1]) if len(arguments) > 1 else 20.0
    fil = os.path.join(construction, "programmes", "fil")
    if not os.access(fil, os.X_OK):
        sys.exit(f"debit.py: {fil} is missing; build the project first")
    secondes_numpy = secondes / 10
    numpy = {}
    print(f"fil: at least {secondes:g} simulated s per run; NumPy reference: {secondes_numpy:g} s; best of {ESSAIS}.\n")
    print("| program | N | integrator | fil, simulated s per processor s | CSV cost, wall time | CSV cost, processor "
          "time | formatting alone (/dev/null), processor time | NumPy classic RK4, same N | fil / NumPy |")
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
            depart = meilleurs([lambda: lance_fil(fil, options, 0, csv, TOUS_LES_PAS)])[0]
            # The run to /dev/null stops where the one written to a file does.
            seul, avec_csv, avec_nul = meilleurs([
                lambda: lance_fil_plusieurs(fil, options, duree, csv, TOUS_LES_PAS, fois, depart),
                lambda: lance_fil_plusieurs(fil, options, duree, csv, 10, fois, depart),
                lambda: lance_fil_plusieurs(fil, options, duree, "/dev/null", 10, fois, depart),
            ])
            if masses not in numpy:
                numpy[masses] = meilleurs([lambda: chronometre_numpy(masses, secondes_numpy)])[0]
            debit = seul[2] / seul[0]
            debit_numpy = numpy[masses][2] / numpy[masses][0]
            # Per simulated second: a run that runs away stops at the same step with or without rows.
            def cout(avec, mesure):
                return (avec[mesure] / avec_csv[2]) / (seul[mesure] / seul[2]) - 1
            print(f"| {nom} | {masses} | {integrateur} | {debit:.0f} | {cout(avec_csv, 1):+.0%} | {cout(avec_csv, 0):+.0%} "
                  f"| {cout(avec_nul, 0):+.0%} | {debit_numpy:.2f} | {debit / debit_numpy:.0f} |")
    print("\nCSV cost: the extra time per simulated second of writing one row per 10 steps (with its energies), to a "
          "file in the temporary directory, as a share of the simulation's own time: in wall time, what the user "
          "waits (the rows are formatted by a thread of their own, beside the steps), and in processor time, all "
          "the work; then the same for /dev/null, the formatting alone.")
    return 0


def chronometre_numpy(masses, secondes):
    """Processor time, as for fil (all of the process's threads, should the library use several),
    and wall time."""
    debut, debut_mur = time.process_time(), time.perf_counter()
    reference_numpy.simule(masses, secondes)
    return time.process_time() - debut, time.perf_counter() - debut_mur, secondes


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
