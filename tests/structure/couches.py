#!/usr/bin/env python3
"""The include graph follows the layers of the tree: no file includes a header of a higher layer.

The rule. The layers, from the lowest up (one row, one layer; the folders of a row are peers):

    utilitaires/                            numerical utilities
    simulation/                             the model
    plateformes/include/                    the platform's interface (its seams)
    affichage/, sortie/                     the display, the run outputs
    programmes/pilote/                      the driver
    programmes/huit/, programmes/fil/       the eight programs, fil
    programmes/carte/                       the flip maps
    python/                                 the Python package's module, over fil's and the maps'

A file of a layer may include the headers of its own layer and of the layers below it. The
platform's implementations (plateformes/bureau/, plateformes/web/) fill the interface: each may
include its own files and those of the floors below the programs (up to affichage/ and sortie/,
which a platform may use: the desktop's offer of runs without a window is sortie/'s), never a
program's nor the other platform's; no layer includes a platform implementation's file (the
build chooses the folder and links it). tests/, bench/, fuzz/, web/ and outils/ sit beside: they
may include anything, and no layer includes their files.

Each `#include "..."` of a layer's or a platform's file is resolved as the compiler resolves it
with the targets' include folders: beside the including file first, then by its name, which is
unique in the tree (a name found twice is reported, so that the check never guesses). Headers
that the build generates (listed below) are not in the tree. Usage: couches.py <source tree>.
"""

import os
import re
import sys

COUCHES = [
    ["utilitaires/"],
    ["simulation/"],
    ["plateformes/include/"],
    ["affichage/", "sortie/"],
    ["programmes/pilote/"],
    ["programmes/huit/", "programmes/fil/"],
    ["programmes/carte/"],
    ["python/"],
]
PLATEFORMES = ["plateformes/bureau/", "plateformes/web/"]
# The highest layer a platform's implementation may include: the floors below the programs.
COUCHE_MAX_PLATEFORME = 3
# Made by the build: plateformes/web/CMakeLists.txt renders the readout's characters into the
# first, simulation/CMakeLists.txt lists the dense integrators' fragments of integrateurs.def in
# the second.
GENERES = {"GlyphesGeneres.h", "IntegrateursDenses.h"}
EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".def", ".inc")
DOSSIERS_IGNORES = {".git", "build", "node_modules"}
INCLUSION = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def fichiers(racine):
    """Every source file of the tree, as paths relative to its root with '/' separators."""
    for dossier, sous_dossiers, noms in os.walk(racine):
        sous_dossiers[:] = [d for d in sous_dossiers if d not in DOSSIERS_IGNORES]
        for nom in noms:
            if nom.endswith(EXTENSIONS):
                yield os.path.relpath(os.path.join(dossier, nom), racine).replace(os.sep, "/")


def couche(chemin):
    """('couche', rank), ('plateforme', folder) or None for the folders beside."""
    for rang, dossiers in enumerate(COUCHES):
        if any(chemin.startswith(d) for d in dossiers):
            return ("couche", rang)
    for dossier in PLATEFORMES:
        if chemin.startswith(dossier):
            return ("plateforme", dossier)
    return None


def nom_couche(place):
    if place is None:
        return "a folder beside the layers"
    if place[0] == "plateforme":
        return "the platform implementation " + place[1]
    return "layer %d (%s)" % (place[1], ", ".join(COUCHES[place[1]]))


def permis(inclus, incluant):
    """Whether a file at `incluant` may include one at `inclus`."""
    if incluant[0] == "couche":
        return inclus is not None and inclus[0] == "couche" and inclus[1] <= incluant[1]
    if inclus is None:
        return False
    if inclus[0] == "plateforme":
        return inclus == incluant
    return inclus[1] <= COUCHE_MAX_PLATEFORME


def resous(racine, incluant, nom, par_nom):
    """The included file's path, None for a generated header; raises ValueError when unknown."""
    voisin = os.path.normpath(os.path.join(os.path.dirname(incluant), nom)).replace(os.sep, "/")
    if os.path.isfile(os.path.join(racine, voisin)):
        return voisin
    candidats = par_nom.get(os.path.basename(nom), [])
    candidats = [c for c in candidats if c.endswith("/" + nom) or c == nom]
    if len(candidats) == 1:
        return candidats[0]
    if not candidats and os.path.basename(nom) in GENERES:
        return None
    raise ValueError("found %d times in the tree" % len(candidats))


def verifie(racine):
    tous = sorted(fichiers(racine))
    par_nom = {}
    for chemin in tous:
        par_nom.setdefault(os.path.basename(chemin), []).append(chemin)
    fautes = []
    liens = 0
    for chemin in tous:
        place = couche(chemin)
        if place is None:
            continue
        with open(os.path.join(racine, chemin), encoding="utf-8", errors="replace") as f:
            for numero, ligne in enumerate(f, 1):
                trouve = INCLUSION.match(ligne)
                if not trouve:
                    continue
                try:
                    inclus = resous(racine, chemin, trouve.group(1), par_nom)
                except ValueError as erreur:
                    fautes.append('%s:%d: "%s" %s' % (chemin, numero, trouve.group(1), erreur))
                    continue
                if inclus is None:
                    continue
                liens += 1
                if not permis(couche(inclus), place):
                    fautes.append("%s:%d: includes %s, of %s, from %s" % (chemin, numero, inclus,
                                                                          nom_couche(couche(inclus)),
                                                                          nom_couche(place)))
    return fautes, liens


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: couches.py <source tree>")
    fautes, liens = verifie(sys.argv[1])
    for faute in fautes:
        print(faute)
    if fautes:
        print("%d include(s) against the layers (see the rule at the top of %s)" % (len(fautes), sys.argv[0]))
        return 1
    print("%d includes between the layers' files, none upward" % liens)
    return 0


if __name__ == "__main__":
    sys.exit(main())
