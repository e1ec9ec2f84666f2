#!/usr/bin/python3
"""The double pendulum's largest Lyapunov exponent and chaotic fraction against its energy.

  balayage_energie.py FIL [--energies E,E,...] [--grid N] [--duration S] [--limit L]
                      [--gravity G] [--step S] [--jobs K] [--csv FILE] [--png FILE]

For each energy E (in units of m g l above the chain hanging at rest: 0 hangs still, 6 holds both
rods straight up at rest), the starts lie on the Poincare section phi1 = 0 (rod 1 passing the
downward vertical, counter-clockwise: omega1 > 0) at that energy: an N x N grid over rod 2's
angle phi2 (the angles it reaches, all of them from E = 2) and its angular velocity omega2 in
[-2 sqrt(E g), 2 sqrt(E g)], omega1 then fixed by the energy (the grid's points that no
omega1 > 0 reaches are left out). Unit
masses and rods, angles from the downward vertical, g/l = G (s^-2). Each start is one run of
FIL --lyapunov 1 over S seconds, whose largest exponent is taken as fil prints it; a start is
chaotic when its exponent exceeds L (1/s), which a regular orbit's finite-time exponent, falling
as log(S)/S, stays under.

Writes one CSV row per energy (energy_mgl, starts, exponent_mean_s-1, exponent_median_s-1,
exponent_max_s-1, chaotic_fraction, runs_stopped) and, with --png, the two curves (headless,
Matplotlib's Agg). Exit status 0, 64 for a command line that is not accepted, 70 when a run of
fil failed, 74 when an output cannot be written.
"""

import argparse
import concurrent.futures
import csv
import math
import os
import subprocess
import sys
import tempfile

import numpy as np

EN_TETE = ["energy_mgl", "starts", "exponent_mean_s-1", "exponent_median_s-1", "exponent_max_s-1",
           "chaotic_fraction", "runs_stopped"]


def lis_arguments(arguments):
    p = argparse.ArgumentParser(prog="balayage_energie.py",
                                description="The double pendulum's largest Lyapunov exponent and chaotic "
                                            "fraction against its energy, from fil's single runs.")
    p.add_argument("fil", metavar="FIL", help="fil's program")
    p.add_argument("--energies", default="0.25,0.5,1,1.5,2,3,4,5,6,8,10",
                   type=lambda t: [float(e) for e in t.split(",")],
                   help="energies above the hanging chain, in units of m g l, separated by commas")
    p.add_argument("--grid", type=int, default=10, help="N: an N x N grid of (phi2, omega2) per energy")
    p.add_argument("--duration", type=float, default=20.0, help="s of each run")
    p.add_argument("--limit", type=float, default=1.0, help="1/s: a start above it is chaotic")
    p.add_argument("--gravity", type=float, default=98.1, help="s^-2, g over the rod length, as fil's")
    p.add_argument("--step", type=float, default=0.001, help="s, as fil's --step")
    p.add_argument("--jobs", type=int, default=os.cpu_count() or 1, help="runs of fil at once")
    p.add_argument("--csv", help="the table (default: the standard output)")
    p.add_argument("--png", help="the plot")
    try:
        a = p.parse_args(arguments)
    except SystemExit as e:
        sys.exit(0 if e.code == 0 else 64)
    if any(not e > 0 for e in a.energies) or a.grid < 1 or a.duration <= 0 or a.jobs < 1:
        print("balayage_energie.py: energies, --grid, --duration and --jobs must be positive", file=sys.stderr)
        sys.exit(64)
    return a


def departs(energie, gravite, grille):
    """The section's starts at energy `energie` (m g l units): (phi2, omega1, omega2), rad and rad/s.

    With phi1 = 0 and unit masses and rods, T = omega1^2 + omega2^2 / 2 + omega1 omega2 cos(phi2)
    and V + 3 g = g (1 - cos(phi2)); T + V + 3 g = E g is a quadratic in omega1 whose larger root
    is taken when it is positive."""
    e = energie * gravite
    borne = 2.0 * math.sqrt(e)
    # Rod 2 reaches |phi2| <= arccos(1 - E) only, below E = 2.
    ouverture = math.acos(1.0 - energie) if energie < 2.0 else math.pi
    liste = []
    for i in range(grille):
        phi2 = -ouverture + 2.0 * ouverture * (i + 0.5) / grille
        c = math.cos(phi2)
        for j in range(grille):
            omega2 = -borne + 2.0 * borne * (j + 0.5) / grille
            discriminant = (omega2 * c) ** 2 - 4.0 * (omega2 * omega2 / 2 + gravite * (1.0 - c) - e)
            if discriminant < 0:
                continue
            omega1 = (-omega2 * c + math.sqrt(discriminant)) / 2.0
            if omega1 > 0:
                liste.append((phi2, omega1, omega2))
    return liste


def commande(a, depart, csv):
    """fil's single run of one start (angles and velocities in degrees, as fil takes them), its
    running estimates of the largest exponent written to `csv`."""
    phi2, omega1, omega2 = depart
    return [a.fil, "--masses", "2", "--integrator", "rk4", "--step", repr(a.step), "--gravity", repr(a.gravity),
            "--angles", "0," + repr(math.degrees(phi2)),
            "--velocities", repr(math.degrees(omega1)) + "," + repr(math.degrees(omega2)),
            "--csv", os.devnull, "--duration", repr(a.duration), "--lyapunov", "1", "--lyapunov-csv", csv]


def exposant(a, depart, dossier, numero):
    """The largest exponent of fil's run of this start (1/s): the last estimate of its
    --lyapunov-csv; NaN when the run stopped (a runaway: status 3)."""
    csv = os.path.join(dossier, f"{numero}.csv")
    r = subprocess.run(commande(a, depart, csv), capture_output=True, text=True, check=False)
    if r.returncode == 3:
        return math.nan
    if r.returncode != 0:
        raise RuntimeError(f"fil ended with status {r.returncode}: {r.stderr.strip()}")
    with open(csv, encoding="ascii") as f:
        derniere = f.read().splitlines()[-1]
    os.remove(csv)
    return float(derniere.split(",")[1])


def balaye(a):
    """One row of the table per energy."""
    rangees = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as equipe, \
            tempfile.TemporaryDirectory() as dossier:
        for energie in a.energies:
            liste = departs(energie, a.gravity, a.grid)
            valeurs = np.array(list(equipe.map(lambda k: exposant(a, liste[k], dossier, k), range(len(liste)))),
                               dtype=float)
            finies = valeurs[np.isfinite(valeurs)]
            if finies.size == 0:
                rangees.append([energie, len(liste), math.nan, math.nan, math.nan, math.nan, valeurs.size])
                continue
            rangees.append([energie, len(liste), float(finies.mean()), float(np.median(finies)),
                            float(finies.max()), float(np.mean(finies > a.limit)), valeurs.size - finies.size])
    return rangees


def ecrit_table(rangees, flux):
    ecrivain = csv.writer(flux, lineterminator="\n")
    ecrivain.writerow(EN_TETE)
    for r in rangees:
        ecrivain.writerow([repr(r[0]), r[1], repr(r[2]), repr(r[3]), repr(r[4]), repr(r[5]), r[6]])


def trace(a, rangees, sortie):
    """The mean and largest exponents, and the chaotic fraction, against the energy."""
    import matplotlib  # pylint: disable=import-outside-toplevel

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt  # pylint: disable=import-outside-toplevel

    t = np.array(rangees, dtype=float)
    figure, (haut, bas) = plt.subplots(2, 1, figsize=(6.4, 5.2), sharex=True, layout="constrained")
    haut.plot(t[:, 0], t[:, 2], "o-", label="mean over the section")
    haut.plot(t[:, 0], t[:, 4], "s--", label="largest on the section")
    haut.axhline(a.limit, color="0.6", lw=0.8, ls=":", label=f"chaos threshold {a.limit:g} 1/s")
    haut.set_ylabel("largest Lyapunov exponent (1/s)")
    haut.legend(fontsize=8)
    bas.plot(t[:, 0], t[:, 5], "o-", color="tab:red")
    bas.set_ylim(-0.02, 1.02)
    bas.set_ylabel("chaotic fraction of the section")
    bas.set_xlabel("energy above the hanging chain (m g l)")
    haut.set_title(f"Double pendulum, g/l = {a.gravity:g} s$^{{-2}}$: section phi1 = 0, "
                   f"{a.grid} x {a.grid} grid, {a.duration:g} s per start", fontsize=9)
    figure.savefig(sortie, dpi=100)
    plt.close(figure)


def main(arguments):
    a = lis_arguments(arguments)
    try:
        rangees = balaye(a)
    except RuntimeError as e:
        print(f"balayage_energie.py: {e}", file=sys.stderr)
        return 70
    try:
        if a.csv:
            with open(a.csv, "w", encoding="ascii") as f:
                ecrit_table(rangees, f)
        else:
            ecrit_table(rangees, sys.stdout)
        if a.png:
            trace(a, rangees, a.png)
    except OSError as e:
        print(f"balayage_energie.py: cannot write {e.filename}: {e.strerror}", file=sys.stderr)
        return 74
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
