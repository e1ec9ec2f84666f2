"""The eight programs' names and masses, read from programmes/huit/programmes.def, the only list
of them (its rows are FIL_PROGRAMME(name, masses, integrator, slow-down, threshold))."""

import os
import re

DEF = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "programmes", "huit", "programmes.def")
LIGNE = re.compile(r"^FIL_PROGRAMME\((\w+),\s*(\d+),\s*\w+,\s*[\d.]+,\s*[\d.]+\)", re.M)


def masses_des_programmes():
    """{name: masses} of each row, in the table's order."""
    with open(DEF, encoding="utf-8") as f:
        lignes = LIGNE.findall(f.read())
    if not lignes:
        raise RuntimeError("no FIL_PROGRAMME row in " + DEF)
    return {nom: int(masses) for nom, masses in lignes}
