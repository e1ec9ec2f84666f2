"""fil_carte's map read back by numpy.load against fil --csv runs of the same starts, and its
picture drawn by outils/trace_carte.py.

  test_carte.py FIL_CARTE FIL
"""

import math
import os
import subprocess
import sys
import tempfile
import unittest

import numpy as np

TRACE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "outils", "trace_carte.py")
CARTE = None
FIL = None


def bascule_selon_fil(dossier, angles, duree):
    """The flip time of fil --csv from these starting angles (degrees, from the downward vertical):
    the first row after the start in which theta + pi/2 of a rod leaves [-pi, pi]; +inf if none."""
    csv = os.path.join(dossier, "run.csv")
    r = subprocess.run([FIL, "--masses", str(len(angles)), "--integrator", "rk4", "--angles",
                        ",".join(repr(a) for a in angles), "--csv", csv, "--duration", duree],
                       capture_output=True, text=True, check=False)
    assert r.returncode == 0, r.stderr
    lignes = np.loadtxt(csv, delimiter=",", skiprows=2, ndmin=2)
    for ligne in lignes[1:]:
        if any(abs(theta + math.pi / 2) > math.pi for theta in ligne[1:1 + len(angles)]):
            return ligne[0]
    return math.inf


def centre(minimum, maximum, indice, nombre):
    return minimum + (maximum - minimum) * (2 * indice + 1) / (2 * nombre)


class TestCarte(unittest.TestCase):
    def setUp(self):
        self.dossier = tempfile.TemporaryDirectory()
        self.addCleanup(self.dossier.cleanup)
        self.d = self.dossier.name

    def carte(self, *arguments):
        return subprocess.run([CARTE, *arguments], cwd=self.d, capture_output=True, text=True, check=False)

    def trace(self, *arguments):
        return subprocess.run([sys.executable, TRACE, *arguments], cwd=self.d, capture_output=True, text=True,
                              check=False)

    def test_numpy_relit_les_temps_de_fil(self):
        r = self.carte("--size", "3x2", "--x-range", "60,170", "--y-range", "-40,160", "--duration", "3",
                       "--npy", "m.npy")
        self.assertEqual(r.returncode, 0, r.stderr)
        carte = np.load(os.path.join(self.d, "m.npy"))
        self.assertEqual(carte.shape, (2, 3))
        self.assertEqual(carte.dtype, np.dtype("<f8"))
        for j in range(2):
            for i in range(3):
                angles = [centre(60.0, 170.0, i, 3), centre(-40.0, 160.0, j, 2)]
                self.assertEqual(carte[j, i], bascule_selon_fil(self.d, angles, "3"), (i, j, angles))
        self.assertTrue(np.isfinite(carte).any())

    def test_image_de_la_carte(self):
        r = self.carte("--size", "8", "--duration", "1", "--png", "m.png")
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(os.path.join(self.d, "m.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        self.assertFalse(os.path.exists(os.path.join(self.d, "map.npy.resume")))
        # The command printed after a map without --png draws it too.
        r = self.carte("--size", "8", "--duration", "1", "--npy", "n.npy")
        self.assertEqual(r.returncode, 0, r.stderr)
        commande = [l for l in r.stdout.splitlines() if l.startswith("Picture: ")][0].split()[1:]
        self.assertEqual(commande[2:5], ["n.npy", "--png", "n.png"])
        t = subprocess.run(commande, cwd=self.d, capture_output=True, text=True, check=False)
        self.assertEqual(t.returncode, 0, t.stderr)
        self.assertTrue(os.path.getsize(os.path.join(self.d, "n.png")) > 1000)

    def test_refus_du_trace(self):
        with open(os.path.join(self.d, "faux.npy"), "w", encoding="ascii") as f:
            f.write("not a map")
        r = self.trace("faux.npy")
        self.assertEqual(r.returncode, 65)
        self.assertIn("faux.npy: not a map", r.stderr)
        np.save(os.path.join(self.d, "m.npy"), np.array([[0.5, math.inf], [math.nan, 2.0]]))
        r = self.trace("m.npy", "--png", "missing/m.png")
        self.assertEqual(r.returncode, 74)
        self.assertIn("missing/m.png", r.stderr)
        r = self.trace("m.npy", "--rods", "1")
        self.assertEqual(r.returncode, 64)


if __name__ == "__main__":
    CARTE, FIL = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1])
