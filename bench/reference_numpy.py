#!/usr/bin/python3
"""The chain simulated as a student would write it in NumPy: the dense system of the equations of
motion solved by numpy.linalg.solve, and classic fourth-order Runge-Kutta. The reference for the
throughput of fil without a window (bench/debit.py), and, batched over a grid of starts
(carte_lot: one numpy.linalg.solve for the whole batch at each stage), for fil_carte's maps of
the triple pendulum (bench/carte.py).

  reference_numpy.py MASSES SIMULATED_SECONDS [STEP_S]

Starts from rest with every rod horizontal and prints one line:
  masses, simulated seconds, wall seconds, simulated seconds per wall second,
then the final angles and angular velocities on a second line (shortest round-trip form).
"""

import sys
import time

import numpy as np

GRAVITE = 98.1  # s^-2: gravity over rod length


def accelerations(theta, omega, poids):
    """Solves sum_j w_ij [cos(th_i - th_j) a_j + sin(th_i - th_j) om_j^2] = -g w_ii cos th_i for a,
    where w_ij = N - max(i, j) counts the masses beyond both rods i and j."""
    d = np.subtract.outer(theta, theta)
    a = poids * np.cos(d)
    b = -GRAVITE * np.diag(poids) * np.cos(theta) - (poids * np.sin(d)) @ (omega * omega)
    return np.linalg.solve(a, b)


def pas_rk4(theta, omega, h, poids, acceleration=None):
    """Classic Runge-Kutta (Abramowitz & Stegun 25.5.10) on y = (theta, omega); the accelerations of
    one chain, or of a batch with acceleration=accelerations_lot."""
    acceleration = acceleration or accelerations
    k1t, k1w = omega, acceleration(theta, omega, poids)
    k2t, k2w = omega + h / 2 * k1w, acceleration(theta + h / 2 * k1t, omega + h / 2 * k1w, poids)
    k3t, k3w = omega + h / 2 * k2w, acceleration(theta + h / 2 * k2t, omega + h / 2 * k2w, poids)
    k4t, k4w = omega + h * k3w, acceleration(theta + h * k3t, omega + h * k3w, poids)
    return (theta + h / 6 * (k1t + 2 * k2t + 2 * k3t + k4t), omega + h / 6 * (k1w + 2 * k2w + 2 * k3w + k4w))


def simule(masses, secondes, h=0.001):
    """(theta, omega) after `secondes` simulated seconds from the horizontal rest."""
    indices = np.arange(masses)
    poids = (masses - np.maximum.outer(indices, indices)).astype(float)
    theta = np.zeros(masses)
    omega = np.zeros(masses)
    for _ in range(round(secondes / h)):
        theta, omega = pas_rk4(theta, omega, h, poids)
    return theta, omega


def accelerations_lot(theta, omega, poids):
    """accelerations() for a batch of states, theta and omega of shape (B, N): the B systems built
    by broadcasting and solved by one call of numpy.linalg.solve."""
    d = theta[:, :, None] - theta[:, None, :]
    a = poids * np.cos(d)
    b = -GRAVITE * np.diag(poids) * np.cos(theta) - np.einsum("bij,bj->bi", poids * np.sin(d), omega * omega)
    return np.linalg.solve(a, b[..., None])[..., 0]


def carte_lot(masses, cote, pas, h=0.001):
    """Seconds for `pas` classic RK4 steps of a cote x cote grid of starts from rest (rods 1 and 2
    over -180..180 degrees from the downward vertical, the others hanging), with the flip test of
    fil_carte at every step; returns (seconds, flip times of shape (cote, cote))."""
    indices = np.arange(masses)
    poids = (masses - np.maximum.outer(indices, indices)).astype(float)
    centres = np.deg2rad(-180 + 360 * (np.arange(cote) + 0.5) / cote)
    x, y = np.meshgrid(centres, centres)
    theta = np.full((cote * cote, masses), -np.pi / 2)
    theta[:, 0] = x.ravel() - np.pi / 2
    theta[:, 1] = y.ravel() - np.pi / 2
    omega = np.zeros_like(theta)
    bascule = np.full(cote * cote, np.inf)
    debut = time.perf_counter()
    for k in range(1, pas + 1):
        theta, omega = pas_rk4(theta, omega, h, poids, accelerations_lot)
        retourne = (np.abs(theta + np.pi / 2) > np.pi).any(axis=1)
        bascule = np.where(retourne & np.isinf(bascule), k * h, bascule)
    return time.perf_counter() - debut, bascule.reshape(cote, cote)


def main(arguments):
    if len(arguments) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 64
    masses, secondes = int(arguments[0]), float(arguments[1])
    h = float(arguments[2]) if len(arguments) == 3 else 0.001
    debut = time.perf_counter()
    theta, omega = simule(masses, secondes, h)
    mur = time.perf_counter() - debut
    print(f"{masses} {secondes} {mur:.3f} {secondes / mur:.2f}")
    print(" ".join(repr(float(v)) for v in np.concatenate((theta, omega))))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
