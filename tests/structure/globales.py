#!/usr/bin/env python3
"""The model's and the display's libraries hold no mutable global beyond those the design names.

Lists, with nm, the data symbols that the given static libraries define (classes B b D d: zeroed
and initialised data, global or private to their file, thread-local ones included) and compares
them with an allow-list. Left out: what is read-only once the program is loaded (sections
.rodata and .data.rel.ro*, where constant tables of pointers go), and what the compiler and the
runtime make (guard variables of local statics, typeinfo, vtables, sanitizer and coverage data).

Allow-list: one global a line, "<object file> <name as nm -C prints it>"; '#' starts a comment.
Usage: globales.py <nm> <allow-list> <library.a>...
"""

import re
import subprocess
import sys

CLASSES = set("BbDd")
SECTIONS_LECTURE_SEULE = (".rodata", ".data.rel.ro")
DU_COMPILATEUR = re.compile(r"^(guard variable for |typeinfo |vtable for |construction vtable |VTT for |__asan|"
                            r"__odr_asan|__ubsan|__gcov|__llvm|__sancov|\.L|_GLOBAL__)")
# GNU nm names a member "lib.a[member.o]", llvm-nm the member alone.
ENTETE = re.compile(r"^Symbols from (?:.*\[(.+)\]|(.+)):$")


def lis_liste(chemin):
    permis = set()
    with open(chemin, encoding="utf-8") as f:
        for ligne in f:
            ligne = ligne.split("#", 1)[0].strip()
            if ligne:
                objet, nom = ligne.split(None, 1)
                permis.add((objet, nom))
    return permis


def globales(nm, bibliotheque):
    """(object file, name, section) of each mutable data symbol the library defines."""
    sortie = subprocess.run([nm, "-C", "--defined-only", "--format=sysv", bibliotheque], check=True,
                            capture_output=True, text=True).stdout
    objet = "?"
    for ligne in sortie.splitlines():
        entete = ENTETE.match(ligne.strip())
        if entete:
            objet = entete.group(1) or entete.group(2)
            continue
        champs = [c.strip() for c in ligne.split("|")]
        if len(champs) < 7 or champs[2] not in CLASSES:
            continue
        nom, section = champs[0], champs[6]
        if section.startswith(SECTIONS_LECTURE_SEULE) or DU_COMPILATEUR.match(nom):
            continue
        yield objet, nom, section


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: globales.py <nm> <allow-list> <library.a>...")
    nm, liste, bibliotheques = sys.argv[1], sys.argv[2], sys.argv[3:]
    permis = lis_liste(liste)
    vues = set()
    hors_liste = []
    for bibliotheque in bibliotheques:
        for objet, nom, section in globales(nm, bibliotheque):
            vues.add((objet, nom))
            if (objet, nom) not in permis:
                hors_liste.append("%s: %s %s (%s)" % (bibliotheque.rsplit("/", 1)[-1], objet, nom, section))
    absents = sorted(permis - vues)
    for o, n in absents:
        print("note: allowed but not defined here (a value now, or another platform's): %s %s" % (o, n))
    if hors_liste:
        print("%d mutable global(s) outside the allow-list %s:" % (len(hors_liste), liste))
        for ligne in hors_liste:
            print("  " + ligne)
    if hors_liste:
        return 1
    print("%d mutable globals, each on the allow-list" % len(vues))
    return 0


if __name__ == "__main__":
    sys.exit(main())
