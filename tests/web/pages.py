"""End-to-end tests of the programs' web pages in a real headless chromium.

Usage: /usr/bin/python3 tests/web/pages.py <site folder> [program ...]
(FIL_TESTS="word ..." runs only the tests whose names hold one of the words.)

Each page is loaded from a local HTTP server and driven with key presses, as a user would:
the start frame, the animation and its frame rate, the pause (for fil_euler_20, the one that
follows its runaway), the snapshot download, the reset by Delete and by Backspace, and the exit
status on Escape. fil's page is started from its form: the chosen start, the readout's key,
several chains from spread starts each in its colour, and the refusal of bad values and of the
options of runs without a window. Every wait polls a condition with a generous deadline.
"""

import base64
import math

import os
import re
import struct
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from navigateur import MAJ, Navigateur, attends, sers  # noqa: E402
from series import SERIES, trace_serie  # noqa: E402
from table_programmes import masses_des_programmes  # noqa: E402

PROGRAMMES = masses_des_programmes()  # the eight programs: name -> masses
CAPTION = ("[ECHAP]->Quitter  [ENTREE]->Pause   Pendant pause: [ESPACE]->Prise d'image  "
           "[SUPPR]->Reinitialiser")
COTE = 500
DELAI_CHARGEMENT = 60  # s: compiling the wasm of a page on a busy machine
DELAI = 20             # s: any other change the page should show
DUREE_CADENCE = 3.0    # s of animation over which frames are counted
DUREE_FIGE = 1.0       # s without a new frame for a picture to count as frozen
DELAI_EMBALLEMENT = 60 # s for fil_euler_20 to run away
# The desktop fil (scripts/test.sh names its build): the plots' data are checked against its --csv.
FIL_BUREAU = os.environ.get("FIL_BUREAU")
LEGENDE_FIL = CAPTION + "   [E]->Energie  [T]->Trace  [Souris]->Saisir une masse"
# The readout's box in fil's window: 6 pixels from the corner, its border grey.
MARGE_BOITE = 6
GRIS_BORD = bytes((160, 160, 160, 255))
INTEGRATEURS = ("euler", "four-stage", "rk4", "rattle", "rattle4")
NOM_IMAGE = re.compile(r"fil_de_(\d+)_masses_\d\d-\d\d-\d\d_\d{1,2}h\d\dm\d\ds\.bmp")


def image_depart():
    """The start frame, computed independently: white, and the horizontal chain from the
    centre to the right, 200 pixels long, black."""
    blanc = bytes((255, 255, 255, 255))
    noir = bytes((0, 0, 0, 255))
    lignes = []
    for y in range(COTE):
        if y == COTE // 2:
            lignes.append(blanc * 250 + noir * 201 + blanc * (COTE - 451))
        else:
            lignes.append(blanc * COTE)
    return b"".join(lignes)


def lis_bmp(chemin):
    """(width, height, RGBA bytes top-down) of an uncompressed 24-bit BMP, checked field by field."""
    with open(chemin, "rb") as f:
        donnees = f.read()
    assert donnees[:2] == b"BM", "signature"
    taille, _, decalage = struct.unpack_from("<IIi", donnees, 2)
    assert taille == len(donnees), f"file size field {taille} for {len(donnees)} bytes"
    entete, largeur, hauteur, plans, bits, compression, taille_image = struct.unpack_from("<IiiHHII", donnees, 14)
    assert (entete, plans, bits, compression) == (40, 1, 24, 0), "a 24-bit uncompressed BMP"
    pas = (largeur * 3 + 3) // 4 * 4
    assert taille_image == pas * abs(hauteur) and decalage + taille_image == len(donnees), "pixel data size"
    lignes = []
    for rang in range(abs(hauteur)):
        y = abs(hauteur) - 1 - rang if hauteur > 0 else rang
        debut = decalage + y * pas
        ligne = bytearray()
        for x in range(largeur):
            b, g, r = donnees[debut + 3 * x: debut + 3 * x + 3]
            ligne += bytes((r, g, b, 255))
        lignes.append(bytes(ligne))
    return largeur, abs(hauteur), b"".join(lignes)


class PagesDesProgrammes(unittest.TestCase):
    site = None
    programmes = [*PROGRAMMES, "fil"]

    @classmethod
    def setUpClass(cls):
        cls.serveur = sers(cls.site)
        cls.adresse = f"http://127.0.0.1:{cls.serveur.server_address[1]}"
        cls.navigateur = Navigateur()

    @classmethod
    def tearDownClass(cls):
        cls.navigateur.ferme()
        cls.serveur.shutdown()

    def ouvre(self, programme):
        page = self.navigateur.ouvre(f"{self.adresse}/{programme}.html")
        self.addCleanup(page.ferme)
        attends(lambda: page.evalue("window.fil ? fil.images : 0") >= 1, DELAI_CHARGEMENT,
                quoi=f"{programme}: the start frame")
        return page

    def images(self, page):
        return page.evalue("fil.images")

    def attends_animation(self, page):
        depuis = self.images(page)
        attends(lambda: self.images(page) >= depuis + 3, DELAI, quoi="frames after Enter")

    def attends_fige(self, page):
        """Waits until no frame has come for DUREE_FIGE seconds; returns the picture."""
        def fige():
            avant = self.images(page)
            time.sleep(DUREE_FIGE)
            return self.images(page) == avant
        attends(fige, DELAI + DELAI_EMBALLEMENT, pas=0, quoi="a frozen picture")
        return page.pixels()

    def attends_depart(self, page, quoi):
        depart = image_depart()
        attends(lambda: page.pixels() == depart, DELAI, quoi=quoi)

    def mesure_cadence(self, page):
        """Frames per second over the last DUREE_CADENCE seconds, from the page's frame times."""
        time.sleep(DUREE_CADENCE + 0.5)
        temps = page.evalue("fil.tempsImages.slice()")
        fin = temps[-1]
        fenetre = [t for t in temps if t >= fin - DUREE_CADENCE * 1000]
        return (len(fenetre) - 1) * 1000 / (fenetre[-1] - fenetre[0])

    def attends_fichier(self, deja):
        dossier = self.navigateur.telechargements

        def nouveau():
            noms = set(os.listdir(dossier)) - deja
            finis = [n for n in noms if n.endswith(".bmp")]
            return finis[0] if finis else None
        return os.path.join(dossier, attends(nouveau, DELAI, quoi="the snapshot's download"))

    def verifie_programme(self, programme):
        page = self.ouvre(programme)
        self.assertEqual(page.evalue("document.querySelector('title').textContent"), CAPTION)
        self.assertEqual(page.pixels(), image_depart(), "the start frame")
        self.assertIsNone(page.evalue("fil.statut"))

        avant = self.images(page)
        page.appuie("Enter")
        self.attends_animation(page)
        if programme == "fil_euler_20":
            # It runs away about two seconds after the start: frames are counted over the run.
            figee = self.attends_fige(page)
            temps = page.evalue("fil.tempsImages.slice()")[avant - self.images(page):]
            cadence = (len(temps) - 1) * 1000 / (temps[-1] - temps[0])
            self.assertIsNone(page.evalue("fil.statut"), "the program waits after the runaway")
        else:
            cadence = self.mesure_cadence(page)
            page.appuie("Enter")
            figee = self.attends_fige(page)
        self.assertGreaterEqual(cadence, 24.0, f"{cadence:.2f} frames per second")
        self.assertLessEqual(cadence, 26.0, f"{cadence:.2f} frames per second")
        self.assertNotEqual(figee, image_depart(), "the chain has moved")
        time.sleep(DUREE_FIGE)
        self.assertEqual(page.pixels(), figee, "the pause keeps its picture")

        deja = set(os.listdir(self.navigateur.telechargements))
        page.appuie("Space")
        chemin = self.attends_fichier(deja)
        nom = os.path.basename(chemin)
        self.assertRegex(nom, NOM_IMAGE)
        self.assertEqual(int(NOM_IMAGE.fullmatch(nom).group(1)), PROGRAMMES[programme])
        largeur, hauteur, pixels = attends(lambda: self.lis_si_complet(chemin), DELAI, quoi="a complete BMP")
        self.assertEqual((largeur, hauteur), (COTE, COTE))
        self.assertEqual(pixels, figee, "the snapshot holds the picture on the page")
        self.assertEqual(page.evalue("fil.fichiers.length"), 1)

        page.appuie("Delete")
        self.attends_depart(page, "the start frame after Delete in a pause")
        page.appuie("Enter")
        self.attends_animation(page)
        page.appuie("Backspace")
        self.attends_depart(page, "the start frame after Backspace while moving")

        # Escape from the start pause that Backspace opened: the end from a pause.
        page.appuie("Escape")
        attends(lambda: page.evalue("fil.statut") is not None, DELAI, quoi="the end of the program")
        self.assertEqual(page.evalue("fil.statut"), 0)
        self.assertIn("exit status 0", page.evalue("document.getElementById('etat').textContent"))
        self.assertEqual(page.evalue("fil.messages"), [])
        self.verifie_fin_propre(page)

    def verifie_fin_propre(self, page):
        """No error left unhandled once the program has ended: the runtime's exit, rejected from the
        pause's resumed promise, is the program's own end, not an error."""
        time.sleep(DUREE_FIGE)  # a rejection is reported after the microtasks that follow the exit
        self.assertEqual(page.evalue("fil.erreurs"), [])

    @staticmethod
    def lis_si_complet(chemin):
        try:
            return lis_bmp(chemin)
        except (AssertionError, struct.error, FileNotFoundError):
            return None

    def test_programmes(self):
        for programme in self.programmes:
            if programme in PROGRAMMES:
                with self.subTest(programme=programme):
                    self.verifie_programme(programme)

    def lance_fil(self, valeurs, champs_ajoutes=(), page=None):
        """Opens fil's page (or takes the one given, opened on it), sets the form's fields, adds
        (name, value) fields the form does not offer, and presses Start."""
        if page is None:
            page = self.ouvre_fil()
        attends(lambda: page.evalue("document.readyState === 'complete' && !!window.fil"), DELAI_CHARGEMENT,
                quoi="fil's page")
        for identifiant, valeur in valeurs.items():
            page.evalue(f"document.getElementById({identifiant!r}).value = {valeur!r}")
        for nom, valeur in champs_ajoutes:
            page.evalue(f"""(() => {{ const c = document.createElement('input');
                c.name = {nom!r}; c.value = {valeur!r}; c.dataset.defaut = '';
                document.getElementById('options').appendChild(c); }})()""")
        page.evalue("document.getElementById('demarre').click()")
        return page

    def test_fil(self):
        if "fil" not in self.programmes:
            self.skipTest("fil not selected")
        index = self.navigateur.ouvre(f"{self.adresse}/index.html")
        self.addCleanup(index.ferme)
        attends(lambda: index.evalue("document.readyState") == "complete", DELAI, quoi="the index")
        self.assertTrue(index.evalue("!!document.querySelector('a[href=\"fil.html\"]')"), "fil in the index")

        # Two masses released from 30 degrees right of the downward vertical.
        page = self.lance_fil({"masses": "2", "angles": "30"})
        attends(lambda: page.evalue("fil.images") >= 1, DELAI_CHARGEMENT, quoi="fil: the start frame")
        self.assertEqual(page.evalue("document.getElementById('commande').textContent"),
                         "fil --masses 2 --angles 30")
        self.assertEqual(page.evalue("location.search"), "?masses=2&angles=30", "the choices in the address")
        self.assertEqual(page.evalue("document.querySelector('title').textContent"), LEGENDE_FIL)
        depart = page.pixels()
        self.assertNotEqual(depart, image_depart())
        # The last mass, 200 pixels from the centre along the rods, and nothing of the
        # horizontal start.
        x, y = 250 + 200 * math.sin(math.radians(30)), 250 + 200 * math.cos(math.radians(30))
        pres = [depart[4 * (j * COTE + i): 4 * (j * COTE + i) + 3]
                for i in range(round(x) - 1, round(x) + 2) for j in range(round(y) - 1, round(y) + 2)]
        self.assertIn(bytes(3), pres, f"a black pixel near ({x:.1f}, {y:.1f})")
        ligne_horizontale = depart[4 * (250 * COTE + 260): 4 * (250 * COTE + 450)]
        self.assertEqual(ligne_horizontale, bytes((255, 255, 255, 255)) * 190, "no horizontal chain")

        # The readout comes in its box in the top left corner, and goes with the same key.
        page.appuie("E")
        attends(lambda: page.pixels() != depart, DELAI, quoi="the readout")
        avec = page.pixels()
        changes = [i // 4 for i in range(0, len(avec), 4) if avec[i:i + 4] != depart[i:i + 4]]
        self.assertLess(max(i % COTE for i in changes), COTE // 2)
        self.assertLess(max(i // COTE for i in changes), COTE // 4)
        coin = 4 * (MARGE_BOITE * COTE + MARGE_BOITE)
        self.assertEqual(avec[coin:coin + 4], GRIS_BORD, "the box's border")
        page.appuie("E")
        attends(lambda: page.pixels() == depart, DELAI, quoi="the start frame without the readout")

        page.appuie("Enter")
        self.attends_animation(page)
        attends(lambda: page.pixels() != depart, DELAI, quoi="fil: the chain moving")
        page.appuie("Backspace")
        attends(lambda: page.pixels() == depart, DELAI, quoi="fil: the chosen start after Backspace")
        page.appuie("Escape")
        attends(lambda: page.evalue("fil.statut") is not None, DELAI, quoi="the end of fil")
        self.assertEqual(page.evalue("fil.statut"), 0)
        self.verifie_fin_propre(page)
        self.assertEqual(page.evalue("fil.messages"), [])

    def test_fil_etale(self):
        """Three chains of one rod whose starts are 30 degrees apart, from the form's spread field."""
        if "fil" not in self.programmes:
            self.skipTest("fil not selected")
        page = self.lance_fil({"masses": "1", "angles": "90", "spread": "3,30"})
        attends(lambda: page.evalue("fil.images") >= 1, DELAI_CHARGEMENT, quoi="fil: the start frame")
        self.assertEqual(page.evalue("document.getElementById('commande').textContent"),
                         "fil --masses 1 --spread 3,30", "only the fields changed, in the form's order")
        recherche = page.evalue("location.search")
        self.assertEqual(recherche, "?masses=1&spread=3%2C30", "the choices in the address")

        # Chain k's rod ends 200 pixels from the centre, k times 30 degrees above the horizontal,
        # placed as the wire places it: + 0.5, then truncation.
        depart = page.pixels()
        couleurs = []
        for k in range(3):
            angle = math.radians(30 * k)
            x, y = int(250 + math.cos(angle) * 200 + 0.5), int(250 - math.sin(angle) * 200 + 0.5)
            couleurs.append(depart[4 * (y * COTE + x): 4 * (y * COTE + x) + 4])
        noir, bleue, rouge = couleurs
        self.assertEqual(noir, bytes((0, 0, 0, 255)), "the first chain is the black wire")
        self.assertGreater(bleue[2], max(bleue[0], bleue[1]), f"the middle chain is blue: {bleue.hex()}")
        self.assertGreater(rouge[0], max(rouge[1], rouge[2]), f"the last chain is red: {rouge.hex()}")
        presentes = {depart[i:i + 4] for i in range(0, len(depart), 4)}
        self.assertEqual(presentes, {bytes((255, 255, 255, 255)), noir, bleue, rouge},
                         "nothing but the three chains on white")

        page.appuie("Escape")
        attends(lambda: page.evalue("fil.statut") is not None, DELAI, quoi="the end of fil")
        self.assertEqual(page.evalue("fil.statut"), 0)
        self.verifie_fin_propre(page)
        self.assertEqual(page.evalue("fil.messages"), [])

        # The address fills the form again: a reload or a shared link starts the same chains.
        suite = self.navigateur.ouvre(f"{self.adresse}/fil.html{recherche}")
        self.addCleanup(suite.ferme)
        attends(lambda: suite.evalue("document.readyState === 'complete' && !!window.fil"), DELAI_CHARGEMENT,
                quoi="fil's page from the address")
        self.assertEqual(suite.evalue("['masses', 'angles', 'compare', 'spread']"
                                      ".map(i => document.getElementById(i).value)"),
                         ["1", "90", "", "3,30"])

    def test_fil_glisse(self):
        """A drag of mass 2 of a 3-mass chain in the start pause, with the mouse, with a finger, and
        with a finger on a phone's screen (the page fits its width, the canvas scaled down): the
        frame of the chain whose first two rods reach the point let go as the law of cosines puts
        them (the elbow on its side) and whose third rod kept its angle, as fil started at those
        angles draws it; the same drag as the desktop's. Enter then starts from it."""
        if "fil" not in self.programmes:
            self.skipTest("fil not selected")
        avant = [-math.pi / 3, -2 * math.pi / 3, -math.pi / 2]  # 30, -30 and 0 degrees
        tige = 200 / 3
        mx, my = math.cos(avant[0]) + math.cos(avant[1]), math.sin(avant[0]) + math.sin(avant[1])
        prise = (int(250 + mx * tige + 0.5), int(250 - my * tige + 0.5))
        lache = (300, 340)
        chemin = [(prise[0] + (lache[0] - prise[0]) * k // 4, prise[1] + (lache[1] - prise[1]) * k // 4)
                  for k in range(5)]
        attendus = {}

        def attendu(pixel):
            if pixel not in attendus:
                x, y = (pixel[0] - 250) / tige, (250 - pixel[1]) / tige
                ligne, ouverture = math.atan2(y, x), math.acos(math.hypot(x, y) / 2)
                gauche = mx * math.sin(avant[0]) - my * math.cos(avant[0]) > 0
                apres = [ligne + ouverture, ligne - ouverture] if gauche else [ligne - ouverture, ligne + ouverture]
                apres.append(avant[2])
                angles = ",".join("%.17g" % (a * 180 / math.pi + 90) for a in apres)
                reference = self.lance_fil({"masses": "3", "angles": angles})
                attends(lambda: reference.evalue("fil.images") >= 1, DELAI_CHARGEMENT, quoi="the start, typed")
                attendus[pixel] = self.attends_fige(reference)
            return attendus[pixel]

        for doigt, telephone in ((False, False), (True, False), (True, True)):
            with self.subTest(doigt=doigt, telephone=telephone):
                page = self.lance_fil({"masses": "3", "angles": "30,-30,0"}, page=self.ouvre_fil(telephone))
                attends(lambda: page.evalue("fil.images") >= 1, DELAI_CHARGEMENT, quoi="fil: the start frame")
                if telephone:
                    self.assertLessEqual(page.evalue("document.documentElement.scrollWidth"), 390,
                                         "nothing scrolls sideways")
                    self.assertLess(page.evalue("document.getElementById('canvas').getBoundingClientRect().width"),
                                    390, "the canvas fits the screen")
                depart = self.attends_fige(page)
                page.glisse(chemin, doigt)
                lu = page.dernier_glisse[-1]
                self.assertLessEqual(abs(lu[0] - lache[0]) + abs(lu[1] - lache[1]), 2, lu)
                attends(lambda: page.pixels() == attendu(lu), DELAI, quoi=f"the start dragged to {lu}")
                page.appuie("Enter")
                self.attends_animation(page)
                attends(lambda: page.pixels() not in (attendu(lu), depart), DELAI, quoi="the chain moving from it")

    def test_boutons(self):
        """The page's buttons do what their keys do: fil's readout on and off (the same picture as E
        gives), start, pause, back to the start, quit; an eight program's start and quit. Enter on a
        focused button presses the button once, not the key as well."""
        if "fil" not in self.programmes:
            self.skipTest("fil not selected")
        clic = "document.querySelector('button[data-touche=\"{}\"]').click()"
        page = self.lance_fil({"masses": "2", "angles": "30"})
        attends(lambda: page.evalue("fil.images") >= 1, DELAI_CHARGEMENT, quoi="fil: the start frame")
        depart = self.attends_fige(page)
        page.appuie("E")
        avec_touche = attends(lambda: (lambda p: p if p != depart else None)(page.pixels()), DELAI, quoi="E")
        page.appuie("E")
        attends(lambda: page.pixels() == depart, DELAI, quoi="E again")
        page.evalue(clic.format("e"))
        attends(lambda: page.pixels() == avec_touche, DELAI, quoi="the readout button: E's picture")
        page.evalue(clic.format("e"))
        attends(lambda: page.pixels() == depart, DELAI, quoi="the readout button again")
        page.evalue(clic.format("Enter"))
        self.attends_animation(page)
        # Enter on the focused start button: one press, so the chain stops (two would go on).
        page.evalue("document.querySelector('button[data-touche=\"Enter\"]').focus()")
        page.appuie("Enter")
        self.attends_fige(page)
        page.evalue(clic.format("Delete"))
        attends(lambda: page.pixels() == depart, DELAI, quoi="the back-to-the-start button")
        # Space on the focused readout button: E's picture, and no snapshot offered.
        page.evalue("document.querySelector('button[data-touche=\"e\"]').focus()")
        page.appuie("Space")
        attends(lambda: page.pixels() == avec_touche, DELAI, quoi="Space on the readout button")
        self.assertEqual(page.evalue("fil.fichiers"), [])
        page.evalue(clic.format("Escape"))
        attends(lambda: page.evalue("fil.statut") is not None, DELAI, quoi="the quit button")
        self.assertEqual(page.evalue("fil.statut"), 0)
        self.verifie_fin_propre(page)

        programme = self.ouvre("fil_rk4_2")
        programme.evalue(clic.format("Enter"))
        self.attends_animation(programme)
        programme.evalue(clic.format("Escape"))
        attends(lambda: programme.evalue("fil.statut") is not None, DELAI, quoi="fil_rk4_2: the quit button")
        self.assertEqual(programme.evalue("fil.statut"), 0)

    def test_prereglages(self):
        """fil's presets, the same links on the index and on fil's page: each fills the form, and Start
        runs fil with the command line it stands for."""
        if "fil" not in self.programmes:
            self.skipTest("fil not selected")
        attendues = ["fil --masses 2 --angles 150,120 --spread 10,0.001",
                     "fil --masses 2 --angles 150,120 --compare euler,four-stage,rk4",
                     "fil --masses 1000 --angles 30",
                     "fil --masses 5000 --angles 0.05",
                     "fil --masses 1 --gravity 9.81 --integrator rk4 --step 0.0001 --angles 170 --drive-y 0.05 "
                     "--drive-omega 314.159",
                     "fil --masses 1 --gravity 9.81 --integrator rk4 --angles 2 --drive-y 0.05 --drive-omega 6.264",
                     "fil --masses 5 --gravity 9.81 --integrator rk4 --joint-friction 0.3 --air-drag 0.1",
                     "fil --masses 2 --gravity 9.81 --integrator rk4 --angles 120,150 --mass-values 1,10"]
        liens = "[...document.querySelectorAll('.prereglages a')].map(a => a.href)"
        index = self.navigateur.ouvre(f"{self.adresse}/index.html")
        self.addCleanup(index.ferme)
        attends(lambda: index.evalue("document.readyState") == "complete", DELAI, quoi="the index")
        adresses = index.evalue(liens)
        self.assertEqual(len(adresses), len(attendues))
        for adresse, commande in zip(adresses, attendues):
            with self.subTest(commande=commande):
                page = self.navigateur.ouvre(adresse)
                self.addCleanup(page.ferme)
                attends(lambda: page.evalue("document.readyState === 'complete' && !!window.fil"),
                        DELAI_CHARGEMENT, quoi="fil's page from the preset")
                self.assertEqual(page.evalue(liens), adresses, "the same presets on fil's page")
                page.evalue("document.getElementById('demarre').click()")
                attends(lambda: page.evalue("fil.images") >= 1, DELAI_CHARGEMENT, quoi="the preset's start frame")
                self.assertEqual(page.evalue("document.getElementById('commande').textContent"), commande)
                # Nothing but, for Euler compared with the others, the warning that it cannot hold
                # the chain for long: which is what the comparison shows.
                messages = page.evalue("fil.messages")
                self.assertTrue(all(m[1].startswith("fil: warning: euler ") for m in messages), messages)

    def test_fil_refuse(self):
        if "fil" not in self.programmes:
            self.skipTest("fil not selected")
        cas = [({"masses": "0"}, (), "fil: --masses: '0' is not accepted; accepted: an integer from 1 to 100000."),
               ({}, (("--csv", "run.csv"),), "fil: --csv: not available in the page's program; the page's "
                                             "Downloads give the run as CSV, and a video needs the desktop fil."),
               ({"compare": "rk4"}, (), "fil: --compare: 'rk4' is not accepted; accepted: 2 to 8 of euler, "
                                        "four-stage, rk4, rattle and rattle4, separated by commas."),
               ({"spread": "1,30"}, (), "fil: --spread: '1,30' is not accepted; accepted: an integer from 2 to "
                                        "100, a comma, and a number from -360 to 360.")]
        for valeurs, ajoutes, message in cas:
            with self.subTest(message=message):
                page = self.lance_fil(valeurs, ajoutes)
                attends(lambda: page.evalue("fil.statut") is not None, DELAI_CHARGEMENT, quoi="fil's refusal")
                self.assertEqual(page.evalue("fil.statut"), 64)
                self.assertEqual(page.evalue("fil.messages"), [["erreur", message]])
                self.assertEqual(page.evalue("fil.images"), 0, "no frame")
                self.assertIn("exit status 64", page.evalue("document.getElementById('etat').textContent"))

    def ouvre_fil(self, telephone=False):
        """fil's page, ready to be filled (on a phone's screen when asked)."""
        page = self.navigateur.ouvre(f"{self.adresse}/fil.html")
        self.addCleanup(page.ferme)
        if telephone:
            page.emule_telephone()
        attends(lambda: page.evalue("document.readyState === 'complete' && !!window.fil"), DELAI_CHARGEMENT,
                quoi="fil's page")
        return page

    @staticmethod
    def saisit(page, selecteur, valeur):
        """Sets a control as a user's input would: its value, then the input event."""
        page.evalue(f"""(() => {{ const c = document.querySelector({selecteur!r}); c.value = {valeur!r};
            c.dispatchEvent(new Event('input', {{bubbles: true}})); }})()""")

    def test_fil_reglages(self):
        """The form's controls fill the fields of the command line: each log-scale slider its field, to
        its significant digits, the integrators ticked the comparison's list in the order ticked, K and
        DEG the spread; the command line shown follows, and Start sends it."""
        if "fil" not in self.programmes:
            self.skipTest("fil not selected")
        page = self.ouvre_fil()
        champ = "document.getElementById({!r}).value"
        # (slider's field, slider's position: the decimal logarithm, field expected)
        curseurs = [("masses", "0.3", str(round(10 ** 0.3))), ("step", "-2.5", f"{float(f'{10 ** -2.5:.2g}'):g}"),
                    ("gravity", "1.5", f"{float(f'{10 ** 1.5:.3g}'):g}"),
                    ("slowdown", "3", "1000"), ("threshold", "-3", "0.001")]
        for pour, position, attendu in curseurs:
            with self.subTest(curseur=pour):
                self.saisit(page, f"input.curseur[data-pour={pour}]", position)
                self.assertEqual(page.evalue(champ.format(pour)), attendu)
        self.saisit(page, "input.curseur[data-pour=angles]", "-45.5")
        self.assertEqual(page.evalue(champ.format("angles")), "-45.5")
        # The number typed moves its slider back: 100 masses are two decades along.
        self.saisit(page, "#masses", "100")
        self.assertAlmostEqual(float(page.evalue("document.querySelector('input.curseur[data-pour=masses]').value")), 2)

        for valeur in ("rk4", "euler", "four-stage"):
            page.evalue(f"document.querySelector('input.compare[value=\"{valeur}\"]').click()")
        self.assertEqual(page.evalue(champ.format("compare")), "rk4,euler,four-stage")
        page.evalue("document.querySelector('input.compare[value=\"euler\"]').click()")
        self.assertEqual(page.evalue(champ.format("compare")), "rk4,four-stage")
        self.saisit(page, "#compare", "")
        self.assertEqual(page.evalue("[...document.querySelectorAll('input.compare')].some(c => c.checked)"), False)
        self.saisit(page, "#spread-k", "4")
        self.saisit(page, "#spread-deg", "2.5")
        self.assertEqual(page.evalue(champ.format("spread")), "4,2.5")

        attendue = ("fil --masses 100 --gravity 31.6 --step 0.0032 --slowdown 1000 --threshold 0.001 "
                    "--angles -45.5 --spread 4,2.5")
        self.assertEqual(page.evalue("document.getElementById('commande').textContent"), attendue,
                         "the command line, shown before Start")
        page.evalue("document.getElementById('demarre').click()")
        attends(lambda: page.evalue("fil.images") >= 1, DELAI_CHARGEMENT, quoi="fil: the start frame")
        self.assertEqual(page.evalue("document.getElementById('commande').textContent"), attendue)
        self.assertEqual(page.evalue("Module.arguments.join(' ')"), attendue[len("fil "):])
        self.assertEqual(page.evalue("fil.messages"), [])

    def test_fil_apercu(self):
        """Before Start the canvas shows the chain the form describes, as fil's start frame shows it;
        dragging mass 2 of a 3-mass chain, with the mouse and with a finger on a phone's screen, turns
        rod 2 toward the point let go from mass 1, to a tenth of a degree, in the angles field; Start
        then runs fil from those angles: its start frame is the preview, the dragged mass where the
        angle puts it."""
        if "fil" not in self.programmes:
            self.skipTest("fil not selected")
        tige = 200 / 3
        premiere = (250 + tige * math.sin(math.radians(30)), 250 + tige * math.cos(math.radians(30)))
        deuxieme = (premiere[0] + tige * math.sin(math.radians(-30)), premiere[1] + tige * math.cos(math.radians(-30)))
        prise = (int(deuxieme[0] + 0.5), int(deuxieme[1] + 0.5))
        lache = (330, 280)
        chemin = [(prise[0] + (lache[0] - prise[0]) * k // 4, prise[1] + (lache[1] - prise[1]) * k // 4)
                  for k in range(5)]
        for telephone in (False, True):
            with self.subTest(telephone=telephone):
                page = self.ouvre_fil(telephone)
                self.saisit(page, "#masses", "3")
                self.saisit(page, "#angles", "30,-30,0")
                apercu = page.pixels()
                self.assertEqual(apercu[4 * (prise[1] * COTE + prise[0]):][:4], bytes((0, 0, 0, 255)),
                                 "the preview's mass 2")
                page.glisse(chemin, doigt=telephone)
                lu = page.dernier_glisse[-1]
                degres = math.degrees(math.atan2(lu[0] - premiere[0], lu[1] - premiere[1]))
                angle = math.floor(degres * 10 + 0.5) / 10
                self.assertEqual(page.evalue("document.getElementById('angles').value"), f"30,{angle:g},0")
                apercu = page.pixels()
                page.evalue("document.getElementById('demarre').click()")
                attends(lambda: page.evalue("fil.images") >= 1, DELAI_CHARGEMENT, quoi="fil: the start frame")
                self.assertEqual(page.evalue("document.getElementById('commande').textContent"),
                                 f"fil --masses 3 --angles 30,{angle:g},0")
                depart = self.attends_fige(page)
                masse = (int(premiere[0] + tige * math.sin(math.radians(angle)) + 0.5),
                         int(premiere[1] + tige * math.cos(math.radians(angle)) + 0.5))
                self.assertEqual(depart[4 * (masse[1] * COTE + masse[0]):][:4], bytes((0, 0, 0, 255)),
                                 f"fil's mass 2 at {masse}")
                self.assertEqual(depart, apercu, "the preview was fil's start frame")

    def test_telephone(self):
        """A phone's 390-pixel-wide screen: the index, fil's page and a program's page scroll only
        down; the index shows each program's thumbnail, served by the site."""
        for nom in ("index", "fil", "fil_rk4_2"):
            with self.subTest(page=nom):
                page = self.navigateur.ouvre(f"{self.adresse}/{nom}.html")
                self.addCleanup(page.ferme)
                page.emule_telephone()
                attends(lambda: page.evalue("document.readyState") == "complete", DELAI_CHARGEMENT, quoi=nom)
                if nom == "fil_rk4_2":
                    attends(lambda: page.evalue("window.fil ? fil.images : 0") >= 1, DELAI_CHARGEMENT,
                            quoi="the start frame")
                self.assertEqual(page.evalue("innerWidth"), 390)
                self.assertLessEqual(page.evalue("document.documentElement.scrollWidth"), 390)
                if nom == "index":
                    vignettes = page.evalue("""Promise.all([...document.querySelectorAll('table tr')].slice(1)
                        .map(r => r.querySelector('img')).map(i => i && i.alt && i.loading === 'lazy' && i.width > 0
                             && i.height > 0 ? fetch(i.src).then(r => r.ok) : false))""")
                    self.assertEqual(vignettes, [True] * (len(PROGRAMMES) + 1), "a thumbnail per program")

    # The plots' data, read whole from the page: the received doubles (JSON carries each exactly).
    COURBES = "JSON.parse(JSON.stringify(fil.courbes))"

    @staticmethod
    def lignes_csv_bureau(options, duree):
        """The desktop fil's run with the same options, one CSV row per step up to duree seconds,
        as {t: {column: value}}."""
        sortie = subprocess.run([FIL_BUREAU, *options, "--csv", "-", "--every", "1", "--duration", repr(duree)],
                                capture_output=True, text=True, check=True, timeout=60).stdout
        lignes = [ligne.split(",") for ligne in sortie.splitlines() if not ligne.startswith("#")]
        return {float(ligne[0]): dict(zip(lignes[0], map(float, ligne))) for ligne in lignes[1:]}

    def verifie_courbes_csv(self, courbes, lignes, groupes):
        """Every frame the page plotted is the desktop CSV's row at its time, to the last bits: each
        chain's energies (groupes: the CSV's column prefix of each chain),
        and the phase portrait's rod's angle and angular velocity. The times and the values match
        exactly: fil computes with its own arithmetic in the browser as on the desktop, and the CSV
        holds each double in a form that reads back as itself."""
        temps = courbes["temps"]
        self.assertGreater(len(temps), 3, "frames plotted")
        self.assertEqual(temps, sorted(set(temps)), "one point per simulated time, in order")

        def compare(recu, attendu, quoi):
            self.assertEqual(recu, attendu, quoi)
        for i, t in enumerate(temps):
            self.assertIn(t, lignes, f"a frame at t = {t!r} s")
            for chaine, groupe in zip(courbes["chaines"], groupes):
                recu = [chaine[nom][i] for nom in ("cinetique", "potentielle", "totale", "ecart")]
                attendu = [lignes[t][groupe + nom] for nom in ("kinetic", "potential", "total", "relative_change")]
                compare(recu, attendu, f"{chaine['nom']} at t = {t!r} s")
        phase = courbes["phase"]
        self.assertGreater(len(phase["temps"]), 3, "phase portrait points")
        for i, t in enumerate(phase["temps"]):
            for chaine, groupe in zip(phase["chaines"], groupes):
                recu = [chaine["angle"][i], chaine["vitesse"][i]]
                attendu = [lignes[t][f"{groupe}theta_{phase['tige']}"], lignes[t][f"{groupe}omega_{phase['tige']}"]]
                compare(recu, attendu, f"rod {phase['tige']} at t = {t!r} s")

    def anime_puis_pause(self, page):
        page.appuie("Enter")
        self.attends_animation(page)
        page.appuie("Enter")
        self.attends_fige(page)

    def test_fil_courbes(self):
        """The live plots of a 3-mass chain on a phone's screen: what the page plotted for a short run
        is the desktop fil --csv of the same options, energies and the phase portrait of the last rod,
        then of the rod chosen in its field; a frame drawn again in a pause adds no point; keys
        typed in the plots' fields stay there; the log scale plots |dE|, zeros left out; nothing
        scrolls sideways."""
        if "fil" not in self.programmes:
            self.skipTest("fil not selected")
        if not FIL_BUREAU:
            self.skipTest("FIL_BUREAU does not name the desktop fil")
        page = self.lance_fil({"masses": "3", "angles": "90,60,30"}, page=self.ouvre_fil(telephone=True))
        attends(lambda: page.evalue("fil.images") >= 1, DELAI_CHARGEMENT, quoi="fil: the start frame")
        self.assertLessEqual(page.evalue("document.documentElement.scrollWidth"), 390, "nothing scrolls sideways")
        self.assertLessEqual(page.evalue("Math.max(...[...document.querySelectorAll('#courbes .uplot')]"
                                         ".map(u => u.getBoundingClientRect().right))"), 390, "the plots fit")
        self.assertEqual(page.evalue("document.getElementById('tige-phase').value"), "3", "the last rod at first")
        self.anime_puis_pause(page)
        premiere = page.evalue(self.COURBES)

        # The readout's key draws the paused frame again, at the same time.
        images = self.images(page)
        page.appuie("E")
        attends(lambda: self.images(page) > images, DELAI, quoi="the frame drawn again")
        self.assertEqual(page.evalue(self.COURBES), premiere, "no point added by a frame drawn again")
        # Backspace in the rod's field edits the field: the program does not go back to its start.
        page.evalue("document.getElementById('tige-phase').focus()")
        page.appuie("Backspace")
        time.sleep(DUREE_FIGE)
        self.assertEqual(page.evalue("fil.courbes.temps.at(-1)"), premiere["temps"][-1])

        page.evalue("""(() => { const c = document.getElementById('tige-phase'); c.value = '1';
            c.dispatchEvent(new Event('input', {bubbles: true})); c.blur(); })()""")
        self.anime_puis_pause(page)
        seconde = page.evalue(self.COURBES)
        self.assertEqual(seconde["phase"]["tige"], 1)
        self.assertGreaterEqual(seconde["phase"]["temps"][0], premiere["temps"][-1], "rod 1 from the next frame on")

        lignes = self.lignes_csv_bureau(["--masses", "3", "--angles", "90,60,30"], seconde["temps"][-1] + 0.01)
        for courbes in (premiere, seconde):
            self.verifie_courbes_csv(courbes, lignes, [""])

        graphique = "fil.courbes.graphiques.ecart"
        page.evalue("document.getElementById('echelle-log').click()")
        self.assertEqual(page.evalue(f"{graphique}.scales.y.distr"), 3, "a logarithmic scale")
        absolus = [abs(e) if e != 0 else None for e in seconde["chaines"][0]["ecart"]]
        self.assertEqual(page.evalue(f"{graphique}.data[1]"), absolus)
        page.evalue("document.getElementById('echelle-log').click()")
        self.assertEqual(page.evalue(f"{graphique}.scales.y.distr"), 1, "a linear scale again")
        self.assertEqual(page.evalue(f"{graphique}.data[1]"), seconde["chaines"][0]["ecart"])
        self.assertEqual(page.evalue("fil.erreurs"), [])

    def test_fil_kapitza(self):
        """The Kapitza pendulum's preset, a real pendulum on a driven pivot, runs in the page as on the
        desktop: its plots are the desktop fil --csv of the command the page shows, to the last bits."""
        if "fil" not in self.programmes:
            self.skipTest("fil not selected")
        if not FIL_BUREAU:
            self.skipTest("FIL_BUREAU does not name the desktop fil")
        index = self.ouvre_fil()
        adresse = index.evalue("[...document.querySelectorAll('.prereglages a')].map(a => a.href)"
                               ".find(h => h.includes('314.159'))")
        self.assertTrue(adresse, "a preset of the Kapitza pendulum")
        page = self.navigateur.ouvre(adresse)
        self.addCleanup(page.ferme)
        attends(lambda: page.evalue("document.readyState === 'complete' && !!window.fil"),
                DELAI_CHARGEMENT, quoi="fil's page from the preset")
        page.evalue("document.getElementById('demarre').click()")
        attends(lambda: page.evalue("fil.images") >= 1, DELAI_CHARGEMENT, quoi="the preset's start frame")
        commande = page.evalue("document.getElementById('commande').textContent").split()
        self.assertEqual(commande[0], "fil")
        self.assertIn("--drive-omega", commande)
        self.anime_puis_pause(page)
        courbes = page.evalue(self.COURBES)
        lignes = self.lignes_csv_bureau(commande[1:], courbes["temps"][-1] + 0.001)
        self.verifie_courbes_csv(courbes, lignes, [""])
        self.assertEqual(page.evalue("fil.erreurs"), [])

    def test_fil_courbes_comparees(self):
        """Two integrators compared: one total-energy trace and one change trace per chain, named as the
        readout names them, in their wires' colours; the data are the desktop's CSV of the same run."""
        if "fil" not in self.programmes:
            self.skipTest("fil not selected")
        if not FIL_BUREAU:
            self.skipTest("FIL_BUREAU does not name the desktop fil")
        page = self.lance_fil({"masses": "2", "angles": "150,120", "compare": "four-stage,rk4"})
        attends(lambda: page.evalue("fil.images") >= 1, DELAI_CHARGEMENT, quoi="fil: the start frame")
        # From the same start the last chain's wire covers the first's: its colour is the frame's.
        depart = page.pixels()
        encre = {"#" + depart[i:i + 3].hex() for i in range(0, len(depart), 4)} - {"#ffffff"}
        self.anime_puis_pause(page)
        courbes = page.evalue(self.COURBES)
        self.assertEqual([c["nom"] for c in courbes["chaines"]], ["four-stage", "rk4"])
        couleurs = [c["couleur"] for c in courbes["chaines"]]
        self.assertEqual(couleurs[0], "#000000", "the first chain is the black wire")
        self.assertEqual(encre, {couleurs[1]}, "the second chain's wire")
        for nom in ("energies", "ecart"):
            series = page.evalue(f"(u => u.series.slice(1).map((s, i) => [s.label, s.stroke(u, i + 1)]))"
                                 f"(fil.courbes.graphiques.{nom})")
            self.assertEqual(series, [[c["nom"], c["couleur"]] for c in courbes["chaines"]], nom)
        lignes = self.lignes_csv_bureau(["--masses", "2", "--angles", "150,120", "--compare", "four-stage,rk4"],
                                        courbes["temps"][-1] + 0.01)
        self.verifie_courbes_csv(courbes, lignes, ["chain1_", "chain2_"])

    def lance_et_anime(self, valeurs, telephone=False):
        """fil's page started with these fields, its chain set moving."""
        page = self.lance_fil(valeurs, page=self.ouvre_fil(telephone))
        attends(lambda: page.evalue("fil.images") >= 1, DELAI_CHARGEMENT, quoi="fil: the start frame")
        page.appuie("Enter")
        self.attends_animation(page)
        attends(lambda: page.evalue("fil.etat") == "marche", DELAI, quoi="the status: running")
        return page

    def test_fil_en_vue(self):
        """Start brings the program into view on a laptop's screen and on a phone's: the whole canvas and
        the buttons above it, the form folded to its command line, the keyboard's focus on the canvas. On
        the phone every control shown, before Start and after, is a finger's size: 44 pixels high."""
        if "fil" not in self.programmes:
            self.skipTest("fil not selected")
        petits = """[...document.querySelectorAll('button, select, summary, a, input:not([type=checkbox])')]
            .map(e => [e.id || e.textContent.trim().slice(0, 30) || e.outerHTML.slice(0, 60), e.getBoundingClientRect().height])
            .filter(([, h]) => h > 0 && h < 44)"""
        for telephone in (False, True):
            with self.subTest(telephone=telephone):
                page = self.ouvre_fil(telephone)
                if telephone:
                    self.assertEqual(page.evalue(petits), [], "controls under 44 pixels, before Start")
                if not telephone:
                    page.envoie("Emulation.setDeviceMetricsOverride",
                                {"width": 1280, "height": 800, "deviceScaleFactor": 1, "mobile": False})
                page.evalue("document.getElementById('demarre').click()")
                attends(lambda: page.evalue("fil.images") >= 1, DELAI_CHARGEMENT, quoi="fil: the start frame")
                boites = page.evalue("""(() => { const b = e => { const r = e.getBoundingClientRect();
                    return [r.top, r.bottom]; };
                    return {canevas: b(document.getElementById('canvas')),
                            boutons: b(document.querySelector('.programme .boutons')), hauteur: innerHeight}; })()""")
                for quoi in ("canevas", "boutons"):
                    haut, bas = boites[quoi]
                    self.assertTrue(0 <= haut and bas <= boites["hauteur"], f"{quoi} in view: {boites}")
                self.assertTrue(page.evalue("document.getElementById('options').hidden"), "the form folded")
                self.assertEqual(page.evalue("document.getElementById('commande-lancee').textContent"), "fil")
                self.assertEqual(page.evalue("document.activeElement.id"), "canvas")
                if telephone:
                    self.assertEqual(page.evalue(petits), [], "controls under 44 pixels, once started")

    def test_fil_clavier(self):
        """The keyboard while the chain runs: Tab and Shift+Tab move the focus through the page's
        controls (the program keeps none of them), keys typed on the focused canvas and on a ticked box
        are the program's (Enter pauses, Escape quits), and Space on a box ticks it."""
        if "fil" not in self.programmes:
            self.skipTest("fil not selected")
        page = self.lance_et_anime({"masses": "3", "angles": "90"})
        focus = "(e => e.id || e.textContent.trim().slice(0, 20))(document.activeElement)"
        self.assertEqual(page.evalue(focus), "canvas")
        avant = []
        for _ in range(6):
            avant.append(page.evalue(focus))
            page.appuie("Tab")
        apres = [page.evalue(focus)]
        for _ in range(6):
            page.appuie("Tab", MAJ)
            apres.append(page.evalue(focus))
        self.assertEqual(len(set(avant)), 6, f"Tab moves on: {avant}")
        self.assertEqual(apres[1:], avant[::-1], "Shift+Tab comes back the same way")
        self.assertEqual(page.evalue("fil.etat"), "marche", "the chain runs on")
        self.attends_animation(page)

        page.evalue("document.getElementById('echelle-log').focus()")
        page.appuie("Space")
        self.assertTrue(page.evalue("document.getElementById('echelle-log').checked"), "Space ticks the box")
        page.appuie("Enter")
        self.attends_fige(page)
        attends(lambda: page.evalue("fil.etat") == "pause", DELAI, quoi="the status: paused")
        self.assertIn("Paused at t = ", page.evalue("document.getElementById('etat').textContent"))
        page.appuie("Escape")
        attends(lambda: page.evalue("fil.statut") is not None, DELAI, quoi="Escape on the box: the end of fil")
        self.assertEqual(page.evalue("fil.statut"), 0)

    def test_fil_longues_chaines(self):
        """The presets of 1 000 and 5 000 links, plots in view, run 10 simulated seconds with no frame
        later than 2 s after the one before (the plots once froze the page for 17 to 28 s on a rod at
        rest, whose phase portrait spans a few ulps). A freeze detector, not a speed test: the deadline
        is ten times the slowest gap seen on a loaded 2-core machine (0.23 s), and the frame rate is
        measured by bench/mesure_pages.py. The presets at slow-down 1 to spare the test's time, the same
        trajectory."""
        if "fil" not in self.programmes:
            self.skipTest("fil not selected")
        for masses, angles in (("1000", "30"), ("5000", "0.05")):
            with self.subTest(masses=masses):
                page = self.lance_et_anime({"masses": masses, "angles": angles, "slowdown": "1"})
                page.evalue("document.getElementById('courbes').scrollIntoView()")
                depuis = page.evalue("fil.tempsImages.at(-1)")
                attends(lambda: (page.evalue("fil.courbes.temps.at(-1)") or 0) >= 10, 120, pas=0.5,
                        quoi="10 simulated seconds")
                temps = [t for t in page.evalue("fil.tempsImages") if t >= depuis]
                ecarts = [b - a for a, b in zip(temps, temps[1:])]
                self.assertLessEqual(max(ecarts), 2000, f"the longest time between two frames, ms: {max(ecarts):.0f}")
                self.assertEqual(page.evalue("fil.erreurs"), [])

    def test_fil_courbes_degenerees(self):
        """Series that once froze the page (a rod at rest: its phase portrait spans a few ulps) or left the
        plots unreadable, fed to the plots as the program feeds them: each plot is drawn with finite
        ranges of some width, and each axis has labels, none of them twice (a label that repeats is a
        format too short for its scale). How long the drawing takes is measured by the benchmark
        (bench/mesure_pages.py), not here."""
        if "fil" not in self.programmes:
            self.skipTest("fil not selected")
        page = self.ouvre_fil()
        for nom, expression in SERIES:
            with self.subTest(serie=nom):
                r = trace_serie(page, expression)
                for graphique, echelles in r["echelles"].items():
                    for (bas, haut), etiquettes in zip(echelles, r["etiquettes"][graphique]):
                        self.assertTrue(bas is not None and haut is not None and bas < haut, f"{graphique}: {echelles}")
                        self.assertGreaterEqual(len(etiquettes), 2, f"{graphique}: {etiquettes}")
                        self.assertEqual(len(set(etiquettes)), len(etiquettes), f"{graphique}: {etiquettes}")
        self.assertEqual(page.evalue("fil.erreurs"), [])

    def test_fil_csv(self):
        """The run's CSV offered by the page is the desktop fil --csv of the same options, byte for byte:
        a chaotic start of 2 and of 20 masses, each integrator. The file downloaded holds the same bytes."""
        if "fil" not in self.programmes:
            self.skipTest("fil not selected")
        if not FIL_BUREAU:
            self.skipTest("FIL_BUREAU does not name the desktop fil")
        cas = [({"masses": "2", "angles": "150,120"}, integrateur) for integrateur in INTEGRATEURS] + \
              [({"masses": "20", "angles": "120", "velocities": "50"}, integrateur) for integrateur in INTEGRATEURS]
        for valeurs, integrateur in cas:
            with self.subTest(masses=valeurs["masses"], integrateur=integrateur):
                # A second of simulated time, enough for two runs whose last bits differ to part.
                page = self.lance_et_anime({**valeurs, "integrator": integrateur, "slowdown": "1"})
                attends(lambda: (page.evalue("fil.courbes.temps.at(-1)") or 0) >= 1 or page.evalue("fil.etat") != "marche",
                        DELAI, quoi="a second of simulated time, or a runaway")
                if page.evalue("fil.etat") == "marche":
                    page.appuie("Enter")
                self.attends_fige(page)
                deja = set(os.listdir(self.navigateur.telechargements))
                page.evalue("document.getElementById('telecharge-csv').click()")
                attends(lambda: page.evalue("!!fil.csv"), DELAI_CHARGEMENT, quoi="the CSV written")
                csv = page.evalue("(c => ({arguments: c.arguments, statut: c.statut, messages: c.messages,"
                                  " octets: btoa(Array.from(c.octets, o => String.fromCharCode(o)).join(''))}))(fil.csv)")
                arguments = ["-" if a == "fil.csv" else a for a in csv["arguments"]]
                bureau = subprocess.run([FIL_BUREAU, *arguments], capture_output=True, timeout=120)
                self.assertEqual(csv["statut"], bureau.returncode, csv["messages"])
                octets = base64.b64decode(csv["octets"])
                self.assertGreater(octets.count(b"\n"), 10, "rows written")
                self.assertEqual(octets, bureau.stdout, f"fil {' '.join(arguments)}")
                chemin = os.path.join(self.navigateur.telechargements,
                                      attends(lambda: next((n for n in set(os.listdir(self.navigateur.telechargements)) - deja
                                                            if n.endswith(".csv")), None), DELAI, quoi="the CSV's download"))
                attends(lambda: open(chemin, "rb").read() == octets, DELAI, quoi="the downloaded CSV's bytes")
                page.ferme()


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PagesDesProgrammes.site = sys.argv[1]
    if len(sys.argv) > 2:
        PagesDesProgrammes.programmes = sys.argv[2:]
    # FIL_TESTS="fil_csv clavier" runs only the tests whose names hold one of these words.
    filtres = [option for mot in os.environ.get("FIL_TESTS", "").split() for option in ("-k", mot)]
    unittest.main(argv=[sys.argv[0], "-v", *filtres])
