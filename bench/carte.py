#!/usr/bin/python3
"""Speed of the flip-time map (fil_carte), measured side by side in one run:

  bench/carte.py BUILD [--repeats K] [--seconds S]

BUILD is a build folder holding programmes/fil, programmes/fil_carte and (where MPI was found)
programmes/fil_carte_mpi. Measured, each the best of K runs (3), each run about S seconds (2):

- the NumPy reference, as a student would write the map: classic RK4 vectorised over the grid of
  starts, the double pendulum's accelerations in closed form, the flip test on every step; on a
  grid of 64 x 64 starts (it fits the caches) and of 512 x 512 (the README's map); and the triple
  pendulum's map batched the same way, its 3 x 3 systems solved by one numpy.linalg.solve over
  the batch at each stage (reference_numpy.carte_lot), on 64 x 64 starts;
- fil's own single-chain step (fil --csv to /dev/null, one row), the same equations and RK4;
- fil_carte's exact mode (the double and the triple pendulum) and vector mode on one thread, on a
  window of starts that never flip (every start runs the whole duration, so that the steps are
  known), a run of zero duration taken off;
- fil_carte's exact and vector modes on 2 threads, and fil_carte_mpi on 2 processes of one thread
  each (mpirun --oversubscribe -np 2), on the same maps as on 1 thread;
- the mean share of its 100 s that a start of the whole window runs before it flips (a 128 x 128
  map of 100 s in the vector mode), hence what a 4096 x 4096 map of 100 s per start takes.

Prints a Markdown table of time per trajectory-step (one start advanced by one step) per core,
and the exact mode's speed against NumPy's best figure of the same pendulum in the same run.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

import reference_numpy

G = 98.1   # s^-2, gravity over the rod length, as fil's default
H = 0.001  # s, fil's default step


def acc(t1, t2, w1, w2):
    """The double pendulum's angular accelerations (unit masses and rods, angles from the horizontal),
    from 2 a1 + cos(d) a2 = -2 g cos t1 - sin(d) w2^2, cos(d) a1 + a2 = -g cos t2 + sin(d) w1^2."""
    d = t1 - t2
    c = np.cos(d)
    s = np.sin(d)
    r1 = -2 * G * np.cos(t1) - s * w2 * w2
    r2 = -G * np.cos(t2) + s * w1 * w1
    det = 2 - c * c
    return (r1 - c * r2) / det, (2 * r2 - c * r1) / det


def pas_rk4(t1, t2, w1, w2, h):
    """Classic fourth-order Runge-Kutta on (t1, t2, w1, w2)."""
    a1, a2 = acc(t1, t2, w1, w2)
    b1, b2 = acc(t1 + h / 2 * w1, t2 + h / 2 * w2, w1 + h / 2 * a1, w2 + h / 2 * a2)
    c1, c2 = acc(t1 + h / 2 * (w1 + h / 2 * a1), t2 + h / 2 * (w2 + h / 2 * a2), w1 + h / 2 * b1, w2 + h / 2 * b2)
    d1, d2 = acc(t1 + h * (w1 + h / 2 * b1), t2 + h * (w2 + h / 2 * b2), w1 + h * c1, w2 + h * c2)
    return (t1 + h * w1 + h * h / 6 * (a1 + b1 + c1), t2 + h * w2 + h * h / 6 * (a2 + b2 + c2),
            w1 + h / 6 * (a1 + 2 * b1 + 2 * c1 + d1), w2 + h / 6 * (a2 + 2 * b2 + 2 * c2 + d2))


def numpy_carte(cote, pas):
    """Seconds for `pas` steps of the cote x cote grid of starts from rest, with the flip test."""
    centres = np.deg2rad(-180 + 360 * (np.arange(cote) + 0.5) / cote)
    x, y = np.meshgrid(centres, centres)
    t1, t2 = x.ravel() - np.pi / 2, y.ravel() - np.pi / 2
    w1, w2 = np.zeros_like(t1), np.zeros_like(t1)
    bascule = np.full(t1.shape, np.inf)
    debut = time.perf_counter()
    for k in range(1, pas + 1):
        t1, t2, w1, w2 = pas_rk4(t1, t2, w1, w2, H)
        retourne = (np.abs(t1 + np.pi / 2) > np.pi) | (np.abs(t2 + np.pi / 2) > np.pi)
        bascule = np.where(retourne & np.isinf(bascule), k * H, bascule)
    return time.perf_counter() - debut


def chrono(commande, environnement=None):
    """Wall seconds of one run, which must succeed."""
    debut = time.perf_counter()
    r = subprocess.run(commande, capture_output=True, text=True, check=False, env=environnement,
                       stdin=subprocess.DEVNULL)
    duree = time.perf_counter() - debut
    if r.returncode != 0:
        sys.exit(f"carte.py: {' '.join(commande)} failed ({r.returncode}): {r.stderr}")
    return duree


def meilleur(repetitions, fonction):
    return min(fonction() for _ in range(repetitions))


def main(arguments):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("build")
    p.add_argument("--repeats", type=int, default=3)
    p.add_argument("--seconds", type=float, default=2.0)
    a = p.parse_args(arguments)
    programmes = os.path.join(os.path.abspath(a.build), "programmes")
    fil = os.path.join(programmes, "fil")
    carte = os.path.join(programmes, "fil_carte")
    carte_mpi = os.path.join(programmes, "fil_carte_mpi")
    k = a.repeats
    dossier = tempfile.TemporaryDirectory()
    sortie = os.path.join(dossier.name, "bench.npy")
    mpi = dict(os.environ, OMPI_ALLOW_RUN_AS_ROOT="1", OMPI_ALLOW_RUN_AS_ROOT_CONFIRM="1")
    lignes = []

    def ligne(nom, ns, commande):
        lignes.append((nom, ns, commande))
        print(f"  {nom}: {ns:.1f} ns", file=sys.stderr)

    # NumPy: steps stretched to about the run's seconds.
    for cote in (64, 512):
        essai = numpy_carte(cote, 5) / 5
        pas = max(5, int(a.seconds / essai))
        secondes = meilleur(k, lambda c=cote, n=pas: numpy_carte(c, n))
        ligne(f"NumPy, {cote} x {cote} starts", secondes / (cote * cote * pas) * 1e9,
              f"bench/carte.py (numpy_carte({cote}, {pas}))")
    essai = reference_numpy.carte_lot(3, 64, 2)[0] / 2
    pas = max(2, int(a.seconds / essai))
    secondes = meilleur(k, lambda n=pas: reference_numpy.carte_lot(3, 64, n)[0])
    ligne("NumPy, triple pendulum, 64 x 64 starts (numpy.linalg.solve over the batch)",
          secondes / (64 * 64 * pas) * 1e9, f"bench/reference_numpy.py (carte_lot(3, 64, {pas}))")

    # fil's one chain, from a start that never flips.
    base_fil = [fil, "--masses", "2", "--integrator", "rk4", "--angles", "20,20", "--csv", "/dev/null",
                "--every", "1000000000", "--duration"]
    zero = meilleur(k, lambda: chrono(base_fil + ["0"]))
    essai = chrono(base_fil + ["10"]) - zero
    duree = max(10.0, round(a.seconds / max(essai, 1e-3) * 10))
    secondes = meilleur(k, lambda: chrono(base_fil + [f"{duree:g}"])) - zero
    ligne("fil, one chain (fil --csv)", secondes / (duree / H) * 1e9, "fil " + " ".join(base_fil[1:]) + f" {duree:g}")

    # fil_carte on a window that never flips (2 cos a1 + cos a2 > 1 there): every start runs
    # duree / H steps.
    # The triple pendulum's window, rod 3 hanging: 3 cos a1 + 2 cos a2 > 3 there.
    triple = ["--masses", "3", "--rods", "1,2", "--angles", "0"]

    def carte_commande(duree, mode, fils, chaine=()):
        return [carte, *chaine, "--size", "64", "--x-range", "-30,30", "--y-range", "-30,30", "--duration",
                f"{duree:g}", "--mode", mode, "--npy", sortie, "--overwrite", "--threads", fils]

    def alternes(lancements):
        """The best wall time of each (command, environment), taken in turn over K rounds, so that
        the machine's drift falls on all of them alike."""
        meilleurs = [float("inf")] * len(lancements)
        for _ in range(k):
            for i, (commande, environnement) in enumerate(lancements):
                meilleurs[i] = min(meilleurs[i], chrono(commande, environnement))
        return meilleurs

    def par_pas(mode, avec_mpi, chaine=(), paralleles=True):
        """ns per trajectory-step of one map whose every start runs the whole duration (stretched to
        about the run's seconds on one thread), on 1 thread, 2 threads and 2 MPI processes (only 1
        thread without paralleles); the runs of zero duration taken off."""
        variantes = [([carte], "1", None)]
        if paralleles:
            variantes.append(([carte], "2", None))
        if avec_mpi and paralleles:
            variantes.append((["mpirun", "--oversubscribe", "-np", "2", carte_mpi], "1", mpi))

        def lancements(duree):
            return [([*v[0], *carte_commande(duree, mode, v[1], chaine)[1:]], v[2]) for v in variantes]

        zeros = alternes(lancements(0))
        essai = chrono(lancements(1)[0][0]) - zeros[0]
        duree = max(1, round(a.seconds / max(essai, 1e-3)))
        temps = alternes(lancements(duree))
        assert np.isinf(np.load(sortie)).all(), "a start of the window flipped"
        ns = [(t - z) / (64 * 64 * duree / H) * 1e9 for t, z in zip(temps, zeros)]
        return ns, " ".join(carte_commande(duree, mode, "1", chaine)[1:-5])

    avec_mpi = os.path.exists(carte_mpi)
    (exact, deux, *exact_mpi), commande_exacte = par_pas("exact", avec_mpi)
    (vecteur, vecteur_deux), commande_vecteur = par_pas("vector", False)
    (exact_triple,), commande_triple = par_pas("exact", False, triple, paralleles=False)
    ligne("fil_carte exact mode, 1 thread", exact, f"fil_carte {commande_exacte} --threads 1")
    ligne("fil_carte exact mode, triple pendulum, 1 thread", exact_triple, f"fil_carte {commande_triple} --threads 1")
    ligne("fil_carte vector mode, 1 thread", vecteur, f"fil_carte {commande_vecteur} --threads 1")
    ligne("fil_carte exact mode, 2 threads (wall time per trajectory-step)", deux,
          f"fil_carte {commande_exacte} --threads 2")
    ligne("fil_carte vector mode, 2 threads (wall time per trajectory-step)", vecteur_deux,
          f"fil_carte {commande_vecteur} --threads 2")
    mpi_ns = exact_mpi[0] if exact_mpi else None
    if mpi_ns:
        ligne("fil_carte_mpi exact mode, 2 processes x 1 thread (wall time per trajectory-step)", mpi_ns,
              f"mpirun --oversubscribe -np 2 fil_carte_mpi {commande_exacte} --threads 1")

    # The share of 100 s that a start of the whole window runs, from a map of 100 s.
    chrono([carte, "--size", "128", "--duration", "100", "--mode", "vector", "--npy", sortie, "--overwrite"])
    m = np.load(sortie)
    part = float(np.mean(np.where(np.isfinite(m), m, 100.0)) / 100.0)

    numpy_double = min(lignes[0][1], lignes[1][1])
    numpy_triple = lignes[2][1]
    print("| what | ns per trajectory-step | per core, against NumPy's best of that pendulum | command |")
    print("|---|---:|---:|---|")
    for nom, ns, commande in lignes:
        coeurs = 2 if "wall time" in nom else 1
        reference = numpy_triple if "triple" in nom else numpy_double
        print(f"| {nom} | {ns:.1f} | {reference / (ns * coeurs):.1f} x | `{commande}` |")
    print()
    print(f"Exact mode against NumPy's best in this run: double pendulum {numpy_double / exact:.1f} x "
          f"({numpy_double:.1f} ns), triple pendulum {numpy_triple / exact_triple:.1f} x ({numpy_triple:.1f} ns)")
    print(f"Scaling, 1 -> 2 threads: exact mode {exact / deux:.2f} x, vector mode {vecteur / vecteur_deux:.2f} x"
          + (f"; exact mode, 1 thread -> 2 MPI processes: {exact / mpi_ns:.2f} x" if mpi_ns else ""))
    pas = 4096 * 4096 * 100 / H * part
    print(f"A start of the window -180..180 degrees runs {part:.3f} of its 100 s on average (128 x 128 map):"
          f" a 4096 x 4096 map of 100 s is {pas:.3g} trajectory-steps.")
    for nom, ns, ns_deux in (("exact", exact, deux), ("vector", vecteur, vecteur_deux)):
        heures = pas * ns * 1e-9 / 3600
        print(f"- {nom} mode: {heures:.1f} core-hours at one core's speed; here (2 cores, measured) "
              f"{pas * ns_deux * 1e-9 / 3600:.1f} h; on 64 such cores, each at one core's speed, {heures / 64:.2f} h")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
