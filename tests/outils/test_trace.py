"""The plot command on small runs written by hand: the series it drew, and its files."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

TRACE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "outils", "trace.py")

ENTETE = "t,theta_1,theta_2,omega_1,omega_2,kinetic,potential,total,relative_change\n"
# Two runs of a double pendulum: three rows each; the first row's change is an exact zero.
RK4 = (
    "# masses=2 integrator=rk4 step_s=0.001 slowdown=3 threshold_rad_s=62.83185307179586 gravity_s-2=98.1 "
    "theta0_rad=0,0 omega0_rad_s=0,0 rows_every=1\n" + ENTETE +
    "0,0,0,0,0,0,0,0,0\n"
    "0.001,-1e-4,2e-5,-0.1,0.02,0.01,-0.01,1e-12,-2.5e-9\n"
    "0.002,-4e-4,8e-5,-0.2,0.04,0.04,-0.04,2e-12,4e-9\n"
)
EULER = (
    "# masses=2 integrator=euler step_s=0.001 slowdown=1 threshold_rad_s=62.83185307179586 gravity_s-2=98.1 "
    "theta0_rad=0,0 omega0_rad_s=0,0 rows_every=1\n" + ENTETE +
    "0,0,0,0,0,0,0,0,0\n"
    "0.001,0,0,-0.1,0,0,0,0,1e-3\n"
    "0.002,-1e-4,3e-5,-0.2,0.05,0.02,-0.01,1e-2,-2e-3\n"
)


class TestTrace(unittest.TestCase):
    def setUp(self):
        self.dossier = tempfile.TemporaryDirectory()
        self.addCleanup(self.dossier.cleanup)

    def ecrit(self, nom, texte):
        chemin = os.path.join(self.dossier.name, nom)
        with open(chemin, "w", encoding="ascii") as f:
            f.write(texte)
        return chemin

    def lance(self, *arguments):
        return subprocess.run([sys.executable, TRACE, *arguments], capture_output=True, text=True, check=False)

    def test_trace_les_series_attendues(self):
        prefixe = os.path.join(self.dossier.name, "double")
        donnees = os.path.join(self.dossier.name, "series.json")
        r = self.lance("--rod", "2", "--out", prefixe, "--data", donnees,
                       self.ecrit("rk4.csv", RK4), self.ecrit("euler.csv", EULER))
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(donnees, encoding="ascii") as f:
            series = json.load(f)
        # Energy: |relative change| where it is not zero, against t.
        self.assertEqual(series["energy"], [
            {"label": "rk4, h = 0.001 s", "x": [0.001, 0.002], "y": [2.5e-9, 4e-9]},
            {"label": "euler, h = 0.001 s", "x": [0.001, 0.002], "y": [1e-3, 2e-3]},
        ])
        # Phase portrait of rod 2: theta_2 against omega_2, every row.
        self.assertEqual(series["phase"], [
            {"label": "rk4, h = 0.001 s", "x": [0, 2e-5, 8e-5], "y": [0, 0.02, 0.04]},
            {"label": "euler, h = 0.001 s", "x": [0, 0, 3e-5], "y": [0, 0, 0.05]},
        ])
        for nom in ("energy", "phase"):
            with open(f"{prefixe}-{nom}.png", "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
            with open(f"{prefixe}-{nom}.svg", encoding="utf-8") as f:
                self.assertIn("<svg", f.read())

    def test_refuse_ce_qui_n_est_pas_un_run(self):
        cas = [
            ("no parameter line", ["sans.csv"], ENTETE + "0,0,0,0,0,0,0,0,0\n",
             "the first line does not start with '#' (not a run written by fil)"),
            ("missing field", ["court.csv"], RK4 + "0.003,0,0,0,0,0,0,0\n", "line 6: 8 fields for 9 columns"),
            ("not a number", ["lettre.csv"], RK4 + "0.003,0,0,x,0,0,0,0,0\n", "line 6: 'x' is not a number"),
            ("no such rod", ["--rod", "3", "rk4.csv"], RK4, "no rod 3 in a chain of 2 masses"),
        ]
        for nom, arguments, texte, message in cas:
            with self.subTest(nom):
                fichier = self.ecrit(arguments[-1], texte)
                prefixe = os.path.join(self.dossier.name, nom.replace(" ", "-"))
                r = self.lance("--out", prefixe, *arguments[:-1], fichier)
                self.assertEqual(r.returncode, 1)
                self.assertIn(message, r.stderr)
                self.assertEqual(r.stderr.count("\n"), 1, r.stderr)
                self.assertFalse(os.path.exists(prefixe + "-energy.png"))

    def test_chaque_serie_porte_son_run(self):
        """Runs of different chains: each legend says its number of masses and the title none; two
        runs that would still read alike are told apart by their files."""
        un = RK4.replace("masses=2", "masses=1", 1)
        un = un.split("\n", 2)[0] + "\nt,theta_1,omega_1,kinetic,potential,total,relative_change\n" + (
            "0,0,0,0,0,0,0\n0.001,-1e-4,-0.1,0.01,-0.01,1e-12,3e-9\n")
        prefixe = os.path.join(self.dossier.name, "melange")
        donnees = os.path.join(self.dossier.name, "melange.json")
        r = self.lance("--out", prefixe, "--data", donnees, self.ecrit("double.csv", RK4),
                       self.ecrit("simple.csv", un), self.ecrit("double-bis.csv", RK4))
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(donnees, encoding="ascii") as f:
            series = json.load(f)
        self.assertEqual([s["label"] for s in series["energy"]], [
            "N = 2, rk4, h = 0.001 s (double.csv)",
            "N = 1, rk4, h = 0.001 s",
            "N = 2, rk4, h = 0.001 s (double-bis.csv)",
        ])

    def test_un_dossier_absent_est_dit_avant_tout(self):
        """An --out or --data in a folder that is not there: one line, before any run is read."""
        absent = os.path.join(self.dossier.name, "absent")
        for arguments, chemin in ((["--out", os.path.join(absent, "fig")], os.path.join(absent, "fig-energy.png")),
                                  (["--data", os.path.join(absent, "s.json")], os.path.join(absent, "s.json"))):
            with self.subTest(arguments[0]):
                r = self.lance(*arguments, "ce-run-n-existe-pas.csv")
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stderr, f"trace.py: cannot write {chemin}: no folder {absent}\n")


if __name__ == "__main__":
    unittest.main()
