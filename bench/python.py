#!/usr/bin/python3
"""Speed of the Python package fil_pendulaire against the programs, measured side by side:

  PYTHONPATH=BUILD/python bench/python.py BUILD [--repeats K]

BUILD is a build folder holding programmes/fil, programmes/fil_carte and python/fil_pendulaire.
Each figure is the best of K runs (5), the runs of the two sides taken in turn:

- a 10 s run: fil_pendulaire.run(...) against fil --csv FILE with the same options (every step a
  row, the CSV written to a file in the temporary folder), the whole command's wall time, and
  that less the wall time of the same command with --duration 0 (the process's start and end);
- a chain's step(1) called in a Python loop against step(10000): the cost of a call;
- flip_map(...) against fil_carte --npy with the same options, on 1 and 2 threads (wall time);
- two chains stepped by two Python threads at once against the same steps one after the other
  in one thread (wall time): how far step() lets two threads run side by side.

Prints Markdown tables, and the load average before and after (the machine's other work).
"""

import argparse
import os
import subprocess
import sys
import tempfile
import threading
import time

import fil_pendulaire as fp


def meilleur(fonction, fois):
    temps = []
    for _ in range(fois):
        debut = time.perf_counter()
        fonction()
        temps.append(time.perf_counter() - debut)
    return min(temps)


def en_ligne(options):
    return [f"--{c.replace('_', '-')}={','.join(map(str, v)) if isinstance(v, list) else v}"
            for c, v in options.items()]


def runs(build, fois, dossier):
    print("| options (10 s, a row every step) | fil --csv FILE, s | the same less a run of 0 s, s | run(), s | "
          "run() / fil | run() / fil less 0 s |")
    print("|---|---:|---:|---:|---:|---:|")
    fil = os.path.join(build, "programmes", "fil")
    for options in [dict(masses=2, integrator="rk4"), dict(masses=3, integrator="four-stage"), dict(masses=10),
                    dict(masses=20), dict(masses=200, integrator="rattle")]:
        commande = [fil, "--csv", os.path.join(dossier, "run.csv"), *en_ligne(options)]
        t_fil, t_zero, t_py = [], [], []
        for _ in range(fois):
            t_fil.append(meilleur(lambda: subprocess.run(commande + ["--duration=10"], check=True), 1))
            t_zero.append(meilleur(lambda: subprocess.run(commande + ["--duration=0"], check=True), 1))
            t_py.append(meilleur(lambda: fp.run(duration=10, **options), 1))
        net = min(t_fil) - min(t_zero)
        print(f"| {' '.join(en_ligne(options))} | {min(t_fil):.4f} | {net:.4f} | {min(t_py):.4f} | "
              f"{min(t_py) / min(t_fil):.2f} | {min(t_py) / net:.2f} |")


def appels(fois):
    print("\n| chain | step(10000), ns a step | step(1) in a loop, ns a step | cost of a call, ns |")
    print("|---|---:|---:|---:|")
    for options in [dict(masses=2, integrator="rk4"), dict(masses=10)]:
        c = fp.Chain(**options)
        n = 200000
        # Each timing from the start: 200 s of a chain, not 1000 s, which a four-stage one may not hold.
        gros = meilleur(lambda: [c.reset()] + [c.step(10000) for _ in range(n // 10000)], fois) / n * 1e9

        def boucle():
            c.reset()
            pas = c.step
            for _ in range(n):
                pas(1)
        petit = meilleur(boucle, fois) / n * 1e9
        print(f"| {' '.join(en_ligne(options))} | {gros:.0f} | {petit:.0f} | {petit - gros:.0f} |")


def cartes(build, fois, dossier):
    print("\n| map (never-flipping window, every start the whole duration) | threads | fil_carte, s | flip_map(), s "
          "| flip_map() / fil_carte |")
    print("|---|---:|---:|---:|---:|")
    carte = os.path.join(build, "programmes", "fil_carte")
    options = dict(size=64, x_range=[-30, 30], y_range=[-30, 30], duration=8)
    for fils in (1, 2):
        commande = [carte, "--npy", os.path.join(dossier, "m.npy"), "--overwrite", f"--threads={fils}",
                    *en_ligne(options)]
        t_c, t_py = [], []
        for _ in range(fois):
            t_c.append(meilleur(lambda: subprocess.run(commande, check=True, capture_output=True), 1))
            t_py.append(meilleur(lambda: fp.flip_map(threads=fils, **options), 1))
        print(f"| {' '.join(en_ligne(options))} | {fils} | {min(t_c):.3f} | {min(t_py):.3f} | "
              f"{min(t_py) / min(t_c):.2f} |")


def fils(fois):
    print("\n| chains | one thread, both in turn, s | two threads, s | speed-up |")
    print("|---|---:|---:|---:|")
    for options, pas in [(dict(masses=10, integrator="rk4"), 100000), (dict(masses=2, integrator="rk4"), 1000000)]:
        a, b = fp.Chain(**options), fp.Chain(**options)

        def avance(c):
            for _ in range(pas // 1000):
                c.step(1000)

        def ensemble():
            f = [threading.Thread(target=avance, args=(c,)) for c in (a, b)]
            for x in f:
                x.start()
            for x in f:
                x.join()
        t1, t2 = [], []
        for _ in range(fois):
            t1.append(meilleur(lambda: (avance(a), avance(b)), 1))
            t2.append(meilleur(ensemble, 1))
        print(f"| 2 x {' '.join(en_ligne(options))}, {pas} steps each in calls of 1000 | {min(t1):.3f} | "
              f"{min(t2):.3f} | {min(t1) / min(t2):.2f} x |")


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("build")
    p.add_argument("--repeats", type=int, default=5)
    a = p.parse_args()
    print(f"load average before: {os.getloadavg()[0]:.2f}, {os.cpu_count()} cores\n", file=sys.stderr)
    with tempfile.TemporaryDirectory() as dossier:
        runs(a.build, a.repeats, dossier)
        appels(a.repeats)
        cartes(a.build, a.repeats, dossier)
        fils(a.repeats)
    print(f"\nload average after: {os.getloadavg()[0]:.2f}", file=sys.stderr)


if __name__ == "__main__":
    main()
