"""How the chain lives in Python: step() lets other threads run while it steps (two threads
stepping two chains overlap), the arrays it lends are views that follow it and outlive it, and
10^5 calls leave no memory behind."""

import gc
import os
import threading
import time
import tracemalloc

import numpy as np
import pytest

import fil_pendulaire as fp

pytestmark = pytest.mark.filterwarnings("ignore::RuntimeWarning")


def test_deux_fils_qui_avancent_deux_chaines_se_chevauchent():
    # One thread takes one long step() call while the other takes short ones and notes when each
    # ends: with the interpreter's lock held through the long call, none could end inside it.
    longue = fp.Chain(masses=10, integrator="rk4")
    courte = fp.Chain(masses=10, integrator="rk4")
    depart = threading.Barrier(2)
    intervalle = []
    fins = []

    def long_appel():
        depart.wait()
        debut = time.perf_counter()
        longue.step(100000)
        intervalle.extend([debut, time.perf_counter()])

    def courts_appels():
        depart.wait()
        while not intervalle:
            courte.step(20)
            fins.append(time.perf_counter())

    fils = [threading.Thread(target=long_appel), threading.Thread(target=courts_appels)]
    for f in fils:
        f.start()
    for f in fils:
        f.join()
    debut, fin = intervalle
    quarts = np.floor((np.array(fins) - debut) / (fin - debut) * 4)
    # The short calls ended all along the long one, in each of its quarters.
    assert set(quarts[(quarts >= 0) & (quarts < 4)]) == {0, 1, 2, 3}
    assert longue.steps == 100000


@pytest.mark.parametrize("integrateur", fp.integrators)
def test_les_tableaux_sont_des_vues_qui_suivent_la_chaine(integrateur):
    c = fp.Chain(masses=3, integrator=integrateur, angles=[150, 100, 60])
    angles, vitesses = c.angles, c.velocities
    assert np.shares_memory(angles, c.angles) and np.shares_memory(vitesses, c.velocities)
    c.step(250)
    r = fp.run(masses=3, integrator=integrateur, angles=[150, 100, 60], duration=0.25)
    assert np.array_equal(angles, r.angles[-1]) and np.array_equal(vitesses, r.velocities[-1])
    with pytest.raises(ValueError):
        angles[0] = 0.0
    c.reset()
    assert np.array_equal(angles, r.angles[0]) and c.time == 0.0 and c.steps == 0


def test_une_vue_garde_sa_chaine_en_vie():
    angles = fp.Chain(masses=4, integrator="rattle", angles=45).angles
    gc.collect()
    assert np.array_equal(angles, np.full(4, np.radians(45 - 90)))


def test_une_chaine_arretee_le_dit_et_repart_apres_reset():
    c = fp.Chain(masses=2, integrator="euler", step=0.02, threshold=5)
    faits = c.step(10000)
    assert c.status == "runaway" and faits == c.steps < 10000 and np.abs(c.velocities).max() > 5
    with pytest.raises(RuntimeError, match="runaway"):
        c.step()
    c.reset()
    assert c.status == "running" and c.step(3) == 3


def rss():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def test_cent_mille_appels_ne_laissent_rien():
    c = fp.Chain(masses=2, integrator="four-stage")
    for _ in range(1000):
        c.step(1)
        c.angles
    gc.collect()
    tracemalloc.start()
    avant_python = tracemalloc.get_traced_memory()[0]
    avant = rss()
    for _ in range(100000):
        c.step(1)
        c.angles
        c.total_energy
    gc.collect()
    apres_python = tracemalloc.get_traced_memory()[0]
    tracemalloc.stop()
    assert c.steps == 101000
    assert apres_python - avant_python < 4096
    # A leak of 16 bytes a call would be 1.6 MB.
    assert rss() - avant < 1 << 20
