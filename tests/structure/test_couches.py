#!/usr/bin/env python3
"""couches.py on small trees: each case plants one include and says whether the layers allow it."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import couches  # noqa: E402

# Headers of the small tree, one per folder that matters.
ENTETES = ["utilitaires/Util.h", "simulation/include/Chaine.h", "plateformes/include/Seam.h",
           "affichage/Dessin.h", "sortie/Csv.h", "programmes/pilote/Pilote.h", "programmes/fil/Options.h",
           "programmes/carte/Carte.h", "plateformes/bureau/Bureau.h", "plateformes/web/Web.h",
           "tests/commun/Aide.h"]

# (case, including file, included name, allowed)
CAS = [
    ("the model includes the driver", "simulation/Chaine.cpp", "Pilote.h", False),
    ("the model includes the utilities", "simulation/Chaine.cpp", "Util.h", True),
    ("the interface includes the display", "plateformes/include/Autre.h", "Dessin.h", False),
    ("the display includes the interface", "affichage/Dessin.cpp", "Seam.h", True),
    ("the display includes the outputs, a peer", "affichage/Dessin.cpp", "Csv.h", True),
    ("fil includes the flip maps", "programmes/fil/fil.cpp", "Carte.h", False),
    ("the flip maps include fil", "programmes/carte/carte.cpp", "Options.h", True),
    ("a platform uses the outputs", "plateformes/bureau/Offre.cpp", "Csv.h", True),
    ("a platform includes the driver", "plateformes/web/Entree.cpp", "Pilote.h", False),
    ("a platform includes the other's", "plateformes/web/Entree.cpp", "Bureau.h", False),
    ("a platform includes its own", "plateformes/web/Entree.cpp", "Web.h", True),
    ("a layer includes a platform's file", "affichage/Dessin.cpp", "Bureau.h", False),
    ("a layer includes a test's helper", "sortie/Csv.cpp", "Aide.h", False),
    ("a test includes anything", "tests/commun/Aide.cpp", "Pilote.h", True),
    ("a name the tree does not hold", "sortie/Csv.cpp", "Absent.h", False),
    ("a generated header", "plateformes/web/Police.cpp", "GlyphesGeneres.h", True),
]


def ecris(racine, chemin, texte=""):
    complet = os.path.join(racine, chemin)
    os.makedirs(os.path.dirname(complet), exist_ok=True)
    with open(complet, "w", encoding="utf-8") as f:
        f.write(texte)


class Couches(unittest.TestCase):
    def test_une_inclusion_par_cas(self):
        for nom, incluant, inclus, permis in CAS:
            with self.subTest(nom), tempfile.TemporaryDirectory() as racine:
                for entete in ENTETES:
                    ecris(racine, entete)
                ecris(racine, incluant, '#include <vector>\n#include "%s" // why\n' % inclus)
                fautes, _ = couches.verifie(racine)
                self.assertEqual(fautes == [], permis, fautes)
                if not permis:
                    self.assertTrue(fautes[0].startswith(incluant + ":2:"), fautes)

    def test_un_nom_trouve_deux_fois(self):
        with tempfile.TemporaryDirectory() as racine:
            ecris(racine, "utilitaires/Double.h")
            ecris(racine, "tests/Double.h")
            ecris(racine, "simulation/Chaine.cpp", '#include "Double.h"\n')
            fautes, _ = couches.verifie(racine)
            self.assertEqual(len(fautes), 1, fautes)
            self.assertIn("found 2 times", fautes[0])

    def test_le_voisin_passe_avant_le_nom(self):
        with tempfile.TemporaryDirectory() as racine:
            ecris(racine, "utilitaires/Voisin.h")
            ecris(racine, "programmes/pilote/Voisin.h")
            ecris(racine, "utilitaires/Util.cpp", '#include "Voisin.h"\n')
            self.assertEqual(couches.verifie(racine)[0], [])


if __name__ == "__main__":
    unittest.main()
