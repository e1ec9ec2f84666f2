"""The site as a whole, in a real headless chromium: it asks nothing of any host but its own, an
accessibility checker (axe-core, from the site's pinned npm packages) finds no serious or critical
fault on its pages, on a laptop's screen and on a phone's, and the pictures of fil's page that the
README shows are taken here.

Usage: /usr/bin/python3 tests/web/qualite.py <site folder>
The pictures go to $FIL_CAPTURES when it names a folder, else beside the site in captures/.
"""

import json
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from navigateur import TELEPHONE, Navigateur, attends, sers  # noqa: E402

DELAI_CHARGEMENT = 60  # s: compiling the wasm of a page on a busy machine
# The README's link: ten double pendulums 0.001 degrees apart, the plots beside them.
PRESET_CHAOS = "fil.html?masses=2&angles=150,120&spread=10,0.001"
LAPTOP = {"width": 1280, "height": 800, "deviceScaleFactor": 1, "mobile": False}
# axe-core's impacts that fail the test.
GRAVES = ("serious", "critical")


class Site(unittest.TestCase):
    site = None

    @classmethod
    def setUpClass(cls):
        cls.serveur = sers(cls.site)
        cls.adresse = f"http://127.0.0.1:{cls.serveur.server_address[1]}"
        cls.navigateur = Navigateur()
        axe = os.path.join(cls.site, os.pardir, "npm", "node_modules", "axe-core", "axe.min.js")
        with open(axe, encoding="utf-8") as f:
            cls.axe = f.read()

    @classmethod
    def tearDownClass(cls):
        cls.navigateur.ferme()
        cls.serveur.shutdown()

    def ouvre(self, chemin, ecran=LAPTOP, reseau=False):
        page = self.navigateur.ouvre("about:blank", reseau=reseau)
        self.addCleanup(page.ferme)
        if ecran is TELEPHONE:
            page.emule_telephone()
        else:
            page.envoie("Emulation.setDeviceMetricsOverride", ecran)
        page.envoie("Page.navigate", {"url": f"{self.adresse}/{chemin}"})
        attends(lambda: page.evalue("document.readyState === 'complete'"), DELAI_CHARGEMENT, quoi=chemin)
        return page

    def demarre(self, page):
        """fil's page: Start, then Enter once its first frame is shown; returns when it moves."""
        page.evalue("document.getElementById('demarre').click()")
        attends(lambda: page.evalue("fil.images") >= 1, DELAI_CHARGEMENT, quoi="fil's start frame")
        depuis = page.evalue("fil.images")
        page.evalue("document.querySelector('button[data-touche=\"Enter\"]').click()")
        attends(lambda: page.evalue("fil.images") >= depuis + 10, DELAI_CHARGEMENT, quoi="fil moving")

    def pages(self):
        """(name, path, started) of every kind of page: the index, one of the eight programs'
        pages, fil's before Start and fil's running a preset."""
        return [("index", "index.html", False), ("a program", "fil_rk4_2.html", False),
                ("fil", "fil.html", False), ("fil running", PRESET_CHAOS, True)]

    def test_aucun_autre_hote(self):
        self.navigateur.requetes.clear()
        for _, chemin, lance in self.pages():
            page = self.ouvre(chemin, reseau=True)
            if lance:
                self.demarre(page)
                time.sleep(1)
                # The run as CSV: the worker that writes it loads its program from the site too.
                page.evalue("document.getElementById('telecharge-csv').click()")
                attends(lambda: page.evalue("!!fil.csv"), DELAI_CHARGEMENT, quoi="the run's CSV")
        page.evalue("1")  # the events still on the way come in before this answer
        for fichier in ("fil.wasm", "fil_csv.wasm"):
            self.assertTrue(any(r.endswith(fichier) for r in self.navigateur.requetes), f"{fichier} requested")
        ailleurs = [r for r in self.navigateur.requetes
                    if not r.startswith(self.adresse + "/") and not r.startswith(("data:", "blob:"))]
        self.assertEqual(ailleurs, [])

    def violations(self, page):
        page.evalue(self.axe)
        resultat = page.evalue("axe.run(document, {resultTypes: ['violations']})"
                               ".then(r => JSON.stringify(r.violations))")
        return [{"regle": v["id"], "gravite": v["impact"], "aide": v["help"],
                 "ou": [n["target"] for n in v["nodes"]][:5]}
                for v in json.loads(resultat) if v["impact"] in GRAVES]

    def test_accessibilite(self):
        for ecran, nom_ecran in ((LAPTOP, "laptop"), (TELEPHONE, "phone")):
            for nom, chemin, lance in self.pages():
                with self.subTest(page=nom, ecran=nom_ecran):
                    page = self.ouvre(chemin, ecran)
                    if lance:
                        self.demarre(page)
                    violations = self.violations(page)
                    self.assertEqual(violations, [], json.dumps(violations, indent=1))

    def test_captures(self):
        """fil's page running the chaos preset, as the README shows it on a laptop and a phone."""
        dossier = os.environ.get("FIL_CAPTURES") or os.path.join(self.site, os.pardir, "captures")
        os.makedirs(dossier, exist_ok=True)
        for ecran, nom in ((LAPTOP, "fil_page_portable.png"), (TELEPHONE, "fil_page_telephone.png")):
            page = self.ouvre(PRESET_CHAOS, ecran)
            self.demarre(page)
            time.sleep(4)  # the pendulums part and the plots fill
            chemin = os.path.join(dossier, nom)
            # What the screen shows from the program's part down: the canvas, its buttons, the plots.
            page.evalue("document.querySelector('.programme').scrollIntoView({block: 'start'})")
            time.sleep(1)  # the plots come into view and are drawn at their next redraw
            page.capture(chemin)
            with open(chemin, "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    Site.site = sys.argv[1]
    unittest.main(argv=[sys.argv[0], "-v"])
