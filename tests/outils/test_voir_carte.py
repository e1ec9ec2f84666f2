"""The map's page (outils/voir_carte.py) in Debian's headless chromium: a click on a start gives
fil commands whose CSV flips exactly at the map's time for that pixel, at the angles that
fil_carte --pixel names; the zoom command makes a map; a file that is not a map is refused. On a
Lyapunov map's page, the command given ends on the pixel's exponent.

  test_voir_carte.py FIL FIL_CARTE
"""

import os
import shlex
import subprocess
import sys
import tempfile
import unittest

import numpy as np

ICI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(ICI, "..", "web"))
import navigateur  # noqa: E402

VOIR = os.path.join(ICI, "..", "..", "outils", "voir_carte.py")
FIL, FIL_CARTE = sys.argv[1], sys.argv[2]
# A double pendulum's map from high starts, small and quick: early, late and no flips in it.
OPTIONS = ["--size", "12x10", "--duration", "2", "--x-range", "100,180", "--y-range", "-180,180"]
TRACE = ["--duration=2", "--x-range=100,180", "--y-range=-180,180"]


def premiere_bascule(chemin):
    """The time of the first row of fil's CSV where a rod has flipped, inf when none has."""
    rangees = np.loadtxt(chemin, delimiter=",", comments="#", skiprows=2, ndmin=2)
    for r in rangees:
        if np.any(np.abs(r[1:3] + np.pi / 2) > np.pi):
            return r[0]
    return np.inf


class TestVoirCarte(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dossier = tempfile.mkdtemp(prefix="fil-voir-carte-")
        subprocess.run([FIL_CARTE, *OPTIONS, "--threads", "2", "--npy", "m.npy"], cwd=cls.dossier, check=True,
                       capture_output=True)
        cls.carte = np.load(os.path.join(cls.dossier, "m.npy"))
        subprocess.run(["/usr/bin/python3", VOIR, "m.npy", "--site", "http://localhost:8000", *TRACE],
                       cwd=cls.dossier, check=True, capture_output=True)
        cls.navigateur = navigateur.Navigateur()
        cls.page = cls.navigateur.ouvre("file://" + os.path.join(cls.dossier, "m.html"))
        navigateur.attends(lambda: cls.page.evalue(
            "(function () { var c = document.getElementById('carte'); return !!c && c.complete; })()"), 30,
                           quoi="the map's picture")

    @classmethod
    def tearDownClass(cls):
        cls.navigateur.ferme()

    def clique(self, i, j, page=None, carte=None):
        """A click at the centre of pixel (i, j), j counted from the bottom; the commands shown."""
        page = page or self.page
        carte = self.carte if carte is None else carte
        cadre = page.evalue("(function () { var r = document.getElementById('carte')"
                            ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")
        hauteur, largeur = carte.shape
        x = cadre[0] + (i + 0.5) * cadre[2] / largeur
        y = cadre[1] + (hauteur - 1 - j + 0.5) * cadre[3] / hauteur
        for type_ in ("mousePressed", "mouseReleased"):
            page.envoie("Input.dispatchMouseEvent",
                        {"type": type_, "x": x, "y": y, "button": "left", "clickCount": 1})
        vus = {nom: page.evalue(f"document.getElementById('{nom}').textContent")
               for nom in ("pixel", "temps", "fenetre", "csv", "zoom")}
        vus["lien"] = page.evalue("(function () { var a = document.querySelector('#lien a'); "
                                  "return a ? a.href : ''; })()")
        return vus

    def test_page_d_une_carte_de_lyapunov(self):
        subprocess.run([FIL_CARTE, *OPTIONS[2:], "--size", "4x3", "--measure", "lyapunov", "--threads", "2",
                        "--npy", "l.npy"], cwd=self.dossier, check=True, capture_output=True)
        carte = np.load(os.path.join(self.dossier, "l.npy"))
        subprocess.run(["/usr/bin/python3", VOIR, "l.npy", *TRACE, "--measure=lyapunov"], cwd=self.dossier,
                       check=True, capture_output=True)
        page = self.navigateur.ouvre("file://" + os.path.join(self.dossier, "l.html"))
        navigateur.attends(lambda: page.evalue(
            "(function () { var c = document.getElementById('carte'); return !!c && c.complete; })()"), 30,
                           quoi="the Lyapunov map's picture")
        for i, j in [(0, 0), (3, 2)]:
            with self.subTest(pixel=(i, j)):
                vus = self.clique(i, j, page, carte)
                self.assertIn("Lyapunov exponent", vus["temps"])
                csv = shlex.split(vus["csv"])
                subprocess.run([FIL, *csv[1:]], cwd=self.dossier, check=True, capture_output=True)
                lyapunov = np.loadtxt(os.path.join(self.dossier, csv[csv.index("--lyapunov-csv") + 1]),
                                      delimiter=",", comments="#", skiprows=2, ndmin=2)
                self.assertEqual(lyapunov[-1, 1], carte[j, i])
                self.assertIn("--measure lyapunov", vus["zoom"])

    def test_un_clic_donne_la_commande_du_pixel(self):
        hauteur, largeur = self.carte.shape
        for i, j in [(0, 0), (largeur - 1, hauteur - 1), (5, 3), (11, 0), (7, 8)]:
            with self.subTest(pixel=(i, j)):
                vus = self.clique(i, j)
                self.assertTrue(vus["pixel"].startswith(f"Pixel {i},{j}:"), vus["pixel"])
                # The angles are those that fil_carte itself names for that pixel.
                pixel = subprocess.run([FIL_CARTE, *OPTIONS, "--pixel", f"{i},{j}", "--npy", "m.npy"],
                                       cwd=self.dossier, check=True, capture_output=True, text=True).stdout
                attendus = shlex.split(pixel.splitlines()[2])
                vue = shlex.split(vus["fenetre"])
                self.assertEqual(vue[vue.index("--angles") + 1], attendus[attendus.index("--angles") + 1])
                # Its CSV flips at the map's time, to the bit.
                csv = shlex.split(vus["csv"])
                self.assertEqual(csv[0], "fil")
                subprocess.run([FIL, *csv[1:]], cwd=self.dossier, check=False, capture_output=True)
                temps = premiere_bascule(os.path.join(self.dossier, csv[csv.index("--csv") + 1]))
                attendu = self.carte[j, i]
                if not np.isnan(attendu):  # NaN: the run stopped, its last row did not flip
                    self.assertEqual(temps, attendu)
                self.assertTrue(vus["lien"].startswith("http://localhost:8000/fil.html?masses=2&integrator=rk4"),
                                vus["lien"])

    def test_le_zoom_fait_une_carte(self):
        vus = self.clique(5, 3)
        zoom = shlex.split(vus["zoom"])
        self.assertEqual(zoom[0], "fil_carte")
        subprocess.run([FIL_CARTE, *zoom[1:], "--threads", "2"], cwd=self.dossier, check=True,
                       capture_output=True)
        fichier = zoom[zoom.index("--npy") + 1]
        self.assertEqual(np.load(os.path.join(self.dossier, fichier)).shape, self.carte.shape)
        plage = [float(v) for v in zoom[zoom.index("--x-range") + 1].split(",")]
        self.assertAlmostEqual(plage[1] - plage[0], (180 - 100) / 8)

    def test_un_fichier_qui_n_est_pas_une_carte(self):
        chemin = os.path.join(self.dossier, "pas_une_carte.npy")
        np.save(chemin, np.zeros(3, dtype=np.int32))
        r = subprocess.run(["/usr/bin/python3", VOIR, chemin], capture_output=True, text=True)
        self.assertEqual(r.returncode, 65)
        self.assertIn("not a map", r.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
