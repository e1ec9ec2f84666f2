"""fil_carte's map read back by numpy.load against fil --csv runs of the same starts, and its
picture drawn by outils/trace_carte.py; the energy scan of outils/balayage_energie.py.

  test_carte.py FIL_CARTE FIL
"""

import math
import os
import stat
import subprocess
import sys
import tempfile
import unittest

import numpy as np

TRACE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "outils", "trace_carte.py")
CARTE = None
FIL = None


def bascule_selon_fil(dossier, angles, duree, reelles=()):
    """The flip time of fil --csv from these starting angles (degrees, from the downward vertical):
    the first row after the start in which theta + pi/2 of a rod leaves [-pi, pi]; +inf if none.
    `reelles`: the real pendulum's options, as given to the map."""
    csv = os.path.join(dossier, "run.csv")
    r = subprocess.run([FIL, "--masses", str(len(angles)), "--integrator", "rk4", "--angles",
                        ",".join(repr(a) for a in angles), *reelles, "--csv", csv, "--duration", duree],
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

    def test_pendule_reel_comme_fil(self):
        """A double pendulum with a heavy lower mass, rods of their own lengths and friction: each
        pixel is fil's single run of the same options, bit for bit; the map's line records them."""
        reelles = ["--mass-values", "1,5", "--lengths", "1,0.5", "--joint-friction", "0,0.01", "--gravity", "9.81"]
        r = self.carte("--size", "2x2", "--x-range", "100,170", "--y-range", "-40,170", "--duration", "2",
                       "--npy", "m.npy", *reelles)
        self.assertEqual(r.returncode, 0, r.stderr)
        carte = np.load(os.path.join(self.d, "m.npy"))
        for j in range(2):
            for i in range(2):
                angles = [centre(100.0, 170.0, i, 2), centre(-40.0, 170.0, j, 2)]
                self.assertEqual(carte[j, i], bascule_selon_fil(self.d, angles, "2", reelles), (i, j))
        pixel = self.carte("--size", "2x2", "--pixel", "1,0", *reelles)
        self.assertIn("--mass-values 1,5 --lengths 1,0.5 --joint-friction 0,0.01", pixel.stdout)
        vecteur = self.carte("--mode", "vector", "--mass-values", "1,5")
        self.assertEqual((vecteur.returncode, vecteur.stderr.count("\n")), (64, 1), vecteur.stderr)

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
        # A Lyapunov map's picture, on its own scale.
        r = self.carte("--size", "4", "--duration", "0.5", "--measure", "lyapunov", "--npy", "l.npy", "--png", "l.png")
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(os.path.join(self.d, "l.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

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



BALAYAGE = os.path.join(os.path.dirname(TRACE), "balayage_energie.py")


class TestBalayageEnergie(unittest.TestCase):
    def test_basse_et_haute_energie(self):
        """Just above the hanging chain the motion is nearly linear, regular: every start's
        finite-time exponent stays under the threshold. Well above, part of the section is
        chaotic. The table's rows say so; the plot is drawn."""
        with tempfile.TemporaryDirectory() as d:
            table, image = os.path.join(d, "t.csv"), os.path.join(d, "t.png")
            r = subprocess.run([sys.executable, BALAYAGE, FIL, "--energies", "0.05,4", "--grid", "4",
                                "--duration", "5", "--jobs", "2", "--csv", table, "--png", image],
                               capture_output=True, text=True, check=False,
                               env=dict(os.environ, MPLBACKEND="Agg"))
            self.assertEqual(r.returncode, 0, r.stderr)
            with open(table, encoding="ascii") as f:
                lignes = [l.split(",") for l in f.read().splitlines()]
            self.assertEqual(lignes[0][0], "energy_mgl")
            basse, haute = ([float(v) for v in l] for l in lignes[1:])
            self.assertEqual([basse[0], haute[0]], [0.05, 4.0])
            self.assertGreater(basse[1], 0)
            self.assertEqual(basse[5], 0.0)
            self.assertLess(basse[4], 1.0)
            self.assertGreater(haute[2], 4 * basse[2])
            self.assertGreater(haute[5], 0.5)
            self.assertEqual(basse[6] + haute[6], 0)  # no run stopped
            with open(image, "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")


def monte_tmpfs(dossier, options):
    """A small tmpfs at dossier (root only): True when mounted."""
    os.makedirs(dossier, exist_ok=True)
    return subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", dossier],
                          capture_output=True, check=False).returncode == 0


class TestEntreesHostiles(unittest.TestCase):
    """Outputs and options that a careless or hostile user gives fil_carte: each ends in one line
    of its own (no traceback, no terminal escape), the status its --help gives, and nothing that is
    not a regular file written to or replaced."""

    def setUp(self):
        self.dossier = tempfile.TemporaryDirectory()
        self.addCleanup(self.dossier.cleanup)
        self.d = self.dossier.name

    def lance(self, arguments, sortie=subprocess.PIPE, programme=None, limite=None, environnement=None):
        def prepare():
            if sortie == "fermee":
                os.close(1)
            if limite is not None:
                import resource
                resource.setrlimit(resource.RLIMIT_AS, (limite, limite))
        env = dict(os.environ, OMPI_ALLOW_RUN_AS_ROOT="1", OMPI_ALLOW_RUN_AS_ROOT_CONFIRM="1")
        if programme is not None:
            env["ASAN_OPTIONS"] = "detect_leaks=0"  # OpenMPI's own leaks are not the map's
        env.update(environnement or {})
        return subprocess.run([programme or CARTE, *arguments], cwd=self.d, env=env, text=True,
                              stdout=subprocess.DEVNULL if sortie == "fermee" else sortie,
                              stderr=subprocess.PIPE, preexec_fn=prepare, check=False, timeout=120)

    def verifie_une_ligne(self, r, statut, fragment):
        self.assertEqual(r.returncode, statut, r.stderr)
        self.assertEqual(r.stderr.count("\n"), 1, r.stderr)
        self.assertIn(fragment, r.stderr)
        self.assertNotIn("\x1b", r.stderr)
        self.assertNotIn("Traceback", r.stderr)

    def test_sorties_qui_ne_sont_pas_des_fichiers(self):
        petit = ["--size", "4", "--duration", "0.05"]
        os.mkfifo(os.path.join(self.d, "f.npy"))
        os.mkfifo(os.path.join(self.d, "f.png"))
        os.symlink("nulle-part.npy", os.path.join(self.d, "d.npy"))
        cas = [
            ("a device, --overwrite", ["--npy", "/dev/full", "--overwrite"], "not a regular file"),
            ("a device", ["--npy", "/dev/null"], "not a regular file"),
            ("a FIFO, --overwrite", ["--npy", "f.npy", "--overwrite"], "not a regular file"),
            ("a link to nothing", ["--npy", "d.npy"], "a link that leads nowhere"),
            ("a picture to a FIFO", ["--npy", "p.npy", "--png", "f.png"], "cannot write the picture to f.png"),
            ("a resume file that is a FIFO", ["--npy", "r.npy"], "cannot use the resume file"),
        ]
        os.mkfifo(os.path.join(self.d, "r.npy.resume"))
        for nom, arguments, fragment in cas:
            with self.subTest(nom):
                self.verifie_une_ligne(self.lance(arguments + petit), 74, fragment)
        self.assertTrue(stat.S_ISCHR(os.stat("/dev/full").st_mode))
        self.assertTrue(stat.S_ISFIFO(os.stat(os.path.join(self.d, "f.npy")).st_mode))
        self.assertTrue(os.path.islink(os.path.join(self.d, "d.npy")))
        self.assertFalse(os.path.exists(os.path.join(self.d, "p.npy")))
        # A link to a regular file is written through: the link stays, its file holds the map.
        np.save(os.path.join(self.d, "vrai.npy"), np.zeros(1))
        os.symlink("vrai.npy", os.path.join(self.d, "l.npy"))
        r = self.lance(["--npy", "l.npy", "--overwrite"] + petit)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(os.path.islink(os.path.join(self.d, "l.npy")))
        self.assertEqual(np.load(os.path.join(self.d, "vrai.npy")).shape, (4, 4))

    def test_sortie_standard_pleine_ou_fermee(self):
        mpi = os.path.join(os.path.dirname(CARTE), "fil_carte_mpi")
        cas = [("--help", ["--help"], None), ("--version", ["--version"], None),
               ("--pixel", ["--size", "4", "--pixel", "1,1"], None),
               ("a map", ["--size", "4", "--duration", "0.05", "--npy", "m.npy", "--overwrite"], None)]
        if os.path.exists(mpi):
            cas.append(("fil_carte_mpi --help", ["--help"], mpi))
        for nom, arguments, programme in cas:
            for sortie in ("/dev/full", "fermee"):
                with self.subTest(nom, sortie=sortie):
                    if sortie == "fermee":
                        r = self.lance(arguments, "fermee", programme)
                    else:
                        with open("/dev/full", "w", encoding="ascii") as pleine:
                            r = self.lance(arguments, pleine, programme)
                    self.verifie_une_ligne(r, 74, "fil_carte: cannot write to the standard output: ")

    def test_options_qui_ne_sont_pas_des_noms(self):
        cas = [
            ("--npy --help", ["--npy", "--help"], "--npy: '--help' is not accepted"),
            ("--png --help", ["--png", "--help", "--size", "2"], "--png: '--help' is not accepted"),
            ("--png c.txt", ["--png", "c.txt"], "--png: 'c.txt' is not accepted; accepted: a file name ending in .png"),
            ("--png x.npy", ["--png", "x.npy"], "--png: 'x.npy' is not accepted"),
            ("an escape in a value", ["--size", "4\x1b[2J"], "--size: '4\\x1b[2J' is not accepted"),
        ]
        for nom, arguments, fragment in cas:
            with self.subTest(nom):
                self.verifie_une_ligne(self.lance(arguments), 64, fragment)
                self.assertEqual(os.listdir(self.d), [])

    def test_trace_qui_echoue(self):
        # Matplotlib refusing to draw (here a backend that does not exist): the map is written,
        # and the plot's failure is one line of fil_carte's with Python's own reason.
        r = self.lance(["--size", "4", "--duration", "0.05", "--png", "m.png"],
                       environnement={"MPLBACKEND": "inexistant"})
        self.verifie_une_ligne(r, 74, "fil_carte: the picture m.png could not be drawn by ")
        self.assertIn("ValueError: ", r.stderr)
        self.assertTrue(os.path.exists(os.path.join(self.d, "map.npy")))

    def test_grande_carte_sur_une_carte_finie(self):
        # The map in the way is seen before 2 GiB are taken: under a 1 GiB address space the
        # refusal still comes, with its status.
        if self.lance(["--version"], limite=1 << 30).returncode != 0:
            self.skipTest("this build does not start in 1 GiB of address space (a sanitizer's shadow memory)")
        np.save(os.path.join(self.d, "m.npy"), np.zeros(1))
        r = self.lance(["--size", "16384", "--npy", "m.npy"], limite=1 << 30)
        self.verifie_une_ligne(r, 73, "m.npy exists; a finished map is only replaced with --overwrite")

    def test_commande_collable(self):
        for nom in ["m s$(x).npy", "it's `x`.npy", "ligne\nfin.npy", "esc\x1b[31m.npy"]:
            with self.subTest(repr(nom)):
                r = self.lance(["--size", "2", "--duration", "0.01", "--npy", nom])
                self.assertEqual(r.returncode, 0, r.stderr)
                ligne = [l for l in r.stdout.split("\n") if l.startswith("Picture: ")][0]
                self.assertNotIn("\x1b", r.stdout)
                # bash reads the printed words back as the very names.
                mots = subprocess.run(["bash", "-c", "printf '%s\\0' " + ligne[len("Picture: "):]],
                                      capture_output=True, check=True).stdout.split(b"\0")
                self.assertEqual(mots[2].decode(), nom)
                self.assertEqual(mots[4].decode(), nom[:-4] + ".png")

    @unittest.skipUnless(os.geteuid() == 0, "mounts a small file system")
    def test_disques_plein_et_en_lecture_seule(self):
        plein = os.path.join(self.d, "plein")
        lecture = os.path.join(self.d, "lecture")
        if not monte_tmpfs(plein, "size=16k") or not monte_tmpfs(lecture, "ro,size=16k"):
            self.skipTest("no tmpfs can be mounted here")
        self.addCleanup(subprocess.run, ["umount", plein], check=False)
        self.addCleanup(subprocess.run, ["umount", lecture], check=False)
        # Two threads finish tiles after the disk is full: the line is said once.
        r = self.lance(["--size", "96", "--duration", "0.01", "--threads", "2", "--npy", "plein/m.npy"])
        self.verifie_une_ligne(r, 74, "No space left on device")
        # A folder that exists but takes no file says why, not that it is missing.
        r = self.lance(["--size", "2", "--duration", "0.01", "--png", "lecture/m.png"])
        self.verifie_une_ligne(r, 74, "fil_carte: cannot write the picture lecture/m.png: Read-only file system")

if __name__ == "__main__":
    CARTE, FIL = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1])
