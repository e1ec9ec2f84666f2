"""A real pendulum from Python against the physics rather than against fil: its lab-frame energies
and its pivot against sums worked out in NumPy from the angles, lengths and masses it lends, and
its energy balance: E + D - W holding at its start while friction and drag take energy (D never
decreasing) and the drive gives and takes it."""

import numpy as np
import pytest

import fil_pendulaire as fp

# Unequal masses and rods, friction at every joint, drag, and a drive along both axes out of phase.
REELLE = dict(masses=3, mass_values=[2, 1, 0.5], lengths=[1, 0.5, 0.8], joint_friction=[0.01, 0.02, 0.005],
              air_drag=[0, 0.1, 0.05], drive_x=0.02, drive_y=0.05, drive_omega=30, drive_phase=[0, 90],
              angles=[120, 90, 45], gravity=9.81)


def entrainement(t):
    """The pivot's position and velocity at t, from the drive's options."""
    phases = np.radians(REELLE["drive_phase"])
    amplitudes = np.array([REELLE["drive_x"], REELLE["drive_y"]])
    w = REELLE["drive_omega"]
    return amplitudes * np.cos(w * t + phases), -amplitudes * w * np.sin(w * t + phases)


def energies_du_labo(c):
    """Kinetic and potential energy of the masses in the lab frame, from the chain's state."""
    pivot, v_pivot = entrainement(c.time)
    l, m, a, w = c.lengths, c.mass_values, c.angles, c.velocities
    x = pivot[0] + np.cumsum(l * np.cos(a))
    y = pivot[1] + np.cumsum(l * np.sin(a))
    vx = v_pivot[0] + np.cumsum(-l * w * np.sin(a))
    vy = v_pivot[1] + np.cumsum(l * w * np.cos(a))
    return 0.5 * np.sum(m * (vx * vx + vy * vy)), c.gravity * np.sum(m * y), (x, y)


def test_les_energies_et_le_pivot_sont_ceux_du_labo():
    c = fp.Chain(integrator="rk4", **REELLE)
    assert np.array_equal(c.lengths, REELLE["lengths"]) and np.array_equal(c.mass_values, REELLE["mass_values"])
    for _ in range(20):
        c.step(37)
        cinetique, potentielle, _ = energies_du_labo(c)
        assert np.allclose(c.pivot, entrainement(c.time)[0], rtol=0, atol=1e-15)
        assert c.kinetic_energy == pytest.approx(cinetique, rel=1e-12)
        assert c.potential_energy == pytest.approx(potentielle, rel=1e-12, abs=1e-12)
        assert c.total_energy == c.kinetic_energy + c.potential_energy


# |E + D - W - E0| over the chain's drop from horizontal to hanging, g sum_j l_j (m_j + ... + m_N),
# through 5 s: each integrator's own error (measured 3.4e-9 rk4, 6.6e-8 rattle4, 2.0e-6 four-stage,
# 2.6e-5 rattle), with room to spare. Euler's, of order 1 at this step, says nothing.
@pytest.mark.parametrize("integrateur, tolerance", [("rk4", 1e-7), ("rattle4", 1e-6), ("four-stage", 2e-5),
                                                    ("rattle", 2e-4)])
def test_e_plus_d_moins_w_tient(integrateur, tolerance):
    c = fp.Chain(integrator=integrateur, **REELLE)
    l, m = np.array(REELLE["lengths"]), np.array(REELLE["mass_values"])
    echelle = c.gravity * np.sum(l * np.cumsum(m[::-1])[::-1])
    depart = c.total_energy
    assert c.dissipated == 0.0 and c.drive_work == 0.0
    bilans, dissipees, travaux = [], [], []
    for _ in range(100):
        c.step(50)
        bilans.append(c.total_energy + c.dissipated - c.drive_work - depart)
        dissipees.append(c.dissipated)
        travaux.append(c.drive_work)
    assert c.status == "running"
    assert np.max(np.abs(bilans)) / echelle < tolerance
    # The balance weighs something: friction took and the drive moved a good part of the energy.
    assert np.all(np.diff(dissipees) >= 0) and dissipees[-1] > 0.3 * echelle
    assert np.ptp(travaux) > 0.1 * echelle
    c.reset()
    assert c.dissipated == 0.0 and c.drive_work == 0.0 and c.total_energy == depart
