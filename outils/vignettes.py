"""The index's thumbnails: a few seconds of each program's motion as a small animated WebP.

Usage: /usr/bin/python3 outils/vignettes.py <desktop fil> [folder, default web/site/vignettes]

Each of the eight programs is the desktop fil run with the options of its row of
programmes/huit/programmes.def (masses, integrator, slow-down, runaway threshold; the step, gravity
and horizontal start are fil's defaults, which are theirs), written with --video as the window
would show it at 25 frames per second. fil's own thumbnail is its chaos preset, ten double
pendulums released 0.001 degree apart, at the pace of the simulated time. ffmpeg then keeps
every other frame, crops the square the chain can reach, thickens the one-pixel wire (two
passes of a 3 x 3 minimum: black on white) so that it survives the reduction, and scales it
to 120 x 120 by area averaging, losslessly unless that passes 100 kB. The files are committed; run this again after a change to the
drawing.
"""

import os
import re
import subprocess
import sys
import tempfile

RACINE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DUREE_VIDEO = 4.0  # s of wall-clock time shown
COTE = 120         # pixels of a thumbnail's side
TAILLE_MAX = 100000  # bytes of a lossless thumbnail, beyond which it is made lossy
# The chain reaches 200 pixels from the middle of the 500 x 500 window: a 410-pixel square.
FILTRE = f"fps=12.5,crop=410:410:45:45,erosion,erosion,scale={COTE}:{COTE}:flags=area"


def noms_integrateurs():
    """Each integrator's option name by its enumerator, from their table (integrateurs.def)."""
    motif = re.compile(r'^FIL_INTEGRATEUR\((\w+),\s*[\w/.]+,\s*"([^"]*)"')
    with open(os.path.join(RACINE, "simulation", "include", "integrateurs.def"), encoding="utf-8") as f:
        return dict(m.groups() for m in map(motif.match, f) if m)


INTEGRATEURS = noms_integrateurs()


def programmes():
    """(name, fil's options) of each row of the table of the eight programs."""
    with open(os.path.join(RACINE, "programmes", "huit", "programmes.def"), encoding="utf-8") as f:
        lignes = re.findall(r"^FIL_PROGRAMME\((\w+), (\d+), (\w+), ([\d.]+), ([\d.]+)\)", f.read(), re.M)
    assert len(lignes) == 8, lignes
    for nom, masses, integrateur, ralenti, seuil in lignes:
        yield nom, ["--masses", masses, "--integrator", INTEGRATEURS[integrateur], "--slowdown", ralenti,
                    "--threshold", seuil, "--duration", repr(DUREE_VIDEO / float(ralenti))]
    yield "fil", ["--masses", "2", "--angles", "150,120", "--spread", "10,0.001", "--slowdown", "1",
                  "--duration", repr(DUREE_VIDEO)]


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    fil = sys.argv[1]
    dossier = sys.argv[2] if len(sys.argv) == 3 else os.path.join(RACINE, "web", "site", "vignettes")
    os.makedirs(dossier, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="fil-vignettes-") as travail:
        for nom, options in programmes():
            video = os.path.join(travail, nom + ".mkv")
            # A runaway ends the video early with status 3 (fil_euler_20's, about two seconds in).
            statut = subprocess.run([fil, *options, "--video", video]).returncode
            if statut not in (0, 3):
                sys.exit(f"{nom}: fil {' '.join(options)} ended with status {statut}")
            sortie = os.path.join(dossier, nom + ".webp")
            # Lossless keeps the white ground clean; a many-coloured one (fil's ten chains) too
            # large that way is made lossy instead.
            for codage in (["-lossless", "1"], ["-lossless", "0", "-quality", "80"]):
                subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", video, "-vf", FILTRE, "-loop", "0",
                                "-c:v", "libwebp_anim", *codage, "-compression_level", "6", "-map_metadata", "-1",
                                sortie], check=True)
                if os.path.getsize(sortie) <= TAILLE_MAX:
                    break
            print(f"{sortie}: {os.path.getsize(sortie)} bytes, fil {' '.join(options)}")


if __name__ == "__main__":
    main()
