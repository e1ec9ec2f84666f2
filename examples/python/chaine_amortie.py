"""A damped chain's energy budget: friction in its joints and air drag bring a chain released from
the horizontal to rest, the energy they take (fil's dissipated, D) growing to the potential energy
it gave up, while E + D stays at its start (fil --csv's columns, from fil_pendulaire.run).

  PYTHONPATH=build/test/python /usr/bin/python3 examples/python/chaine_amortie.py [--masses N]
      [--friction C] [--drag B] [--duration S] [--png FILE]

Prints "dissipated D" (J, at the end), "above_rest E" (J: the energy left above the chain hanging
at rest) and "balance X" (the largest |relative change| of E + D, fil's relative_change).
"""

import argparse

import matplotlib.pyplot as plt
import numpy as np

import fil_pendulaire as fp


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--masses", type=int, default=5)
    p.add_argument("--friction", type=float, default=0.3, help="N m s, every joint")
    p.add_argument("--drag", type=float, default=0.1, help="kg/s, every mass")
    p.add_argument("--duration", type=float, default=60.0)
    p.add_argument("--png", default="chaine_amortie.png")
    a = p.parse_args()
    r = fp.run(masses=a.masses, gravity=9.81, joint_friction=a.friction, air_drag=a.drag, integrator="rk4",
               duration=a.duration, every=10)
    # Rods of 1 m and masses of 1 kg released from the horizontal, where the energy is 0: hanging at
    # rest, mass k is k + 1 m lower.
    repos = -9.81 * a.masses * (a.masses + 1) / 2
    print(f"dissipated {r.dissipated[-1]!r}")
    print(f"above_rest {r.total[-1] - repos!r}")
    print(f"balance {np.max(np.abs(r.relative_change))!r}")
    fig, ax = plt.subplots(figsize=(8, 4.5))
    ax.stackplot(r.time, r.total - repos, r.dissipated, labels=["E above rest", "D, taken by friction and drag"])
    ax.plot(r.time, r.total - repos + r.dissipated, "k--", linewidth=0.8, label="E + D")
    ax.set_xlabel("time (s)")
    ax.set_ylabel("energy (J)")
    ax.set_title(f"{a.masses} masses of 1 kg on 1 m rods, friction {a.friction:g} N m s, drag {a.drag:g} kg/s")
    ax.legend(loc="center right")
    fig.tight_layout()
    fig.savefig(a.png, dpi=100)


if __name__ == "__main__":
    main()
