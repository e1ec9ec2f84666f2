#!/usr/bin/python3
"""Makes the README's picture of fil's mouse: a scripted drag and hold, filmed in the browser build.

  gif_souris.py SITE OUT.gif

SITE is the browser build's site (scripts/web.sh builds it: build/web/site). In headless chromium
(Debian's, driven as the page tests drive it), fil's page starts a chain of 5 masses hanging; in the
start pause the pointer takes the third mass and drags it up to the right, then lets go: the new
start. Enter sets it going, and the pointer takes the last mass as it swings, holds it a while on
the spring, moves it, and lets go. The canvas is read about every 40 ms of the page's own time and
ffmpeg (Debian's package) turns the frames into a GIF with a palette made from them. Exit status 0,
64 for a command line that is not accepted, 69 when chromium or ffmpeg is missing, 74 when the
picture cannot be written.
"""

import base64
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from navigateur import Navigateur, attends, sers  # noqa: E402

COTE = 500
MASSES = 5
TIGE = 200 / MASSES


def masse(angles, k):
    """Pixel of mass k (0-based) of a chain of these angles (rad from the horizontal)."""
    x = 250 + sum(math.cos(a) for a in angles[:k + 1]) * TIGE
    y = 250 - sum(math.sin(a) for a in angles[:k + 1]) * TIGE
    return int(x + 0.5), int(y + 0.5)


class Film:
    """Screenshots of the canvas (the browser's own PNG, with the pointer drawn over it by a ring in
    the page, filled while the button is down), written as files in a folder."""

    def __init__(self, page, dossier):
        self.page = page
        self.dossier = dossier
        self.nombre = 0
        self.debut = time.monotonic()
        self.duree = 0.0
        page.evalue("""(() => { const a = document.createElement('div'); a.id = 'anneau';
            a.style.cssText = 'position:fixed;width:14px;height:14px;margin:-7px 0 0 -7px;border-radius:50%;'
                + 'border:2px solid #d03030;box-sizing:border-box;pointer-events:none;display:none';
            document.body.appendChild(a);
            document.getElementById('canvas').scrollIntoView({block: 'center', inline: 'center'}); })()""")

    def pointeur(self, px, py, appuye):
        self.page.evalue(f"""(() => {{ const a = document.getElementById('anneau'); a.style.display = 'block';
            a.style.left = '{px}px'; a.style.top = '{py}px';
            a.style.background = '{'#d03030' if appuye else 'transparent'}'; }})()""")

    def image(self):
        r = self.page.evalue("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                             " return [r.left + scrollX, r.top + scrollY, r.width, r.height]; })()")
        cadre = {"x": r[0], "y": r[1], "width": r[2], "height": r[3], "scale": 1}  # in the page's coordinates
        png = self.page.envoie("Page.captureScreenshot", {"format": "png", "clip": cadre})["data"]
        with open(os.path.join(self.dossier, f"{self.nombre:05d}.png"), "wb") as f:
            f.write(base64.b64decode(png))
        self.nombre += 1
        self.duree = time.monotonic() - self.debut

    def pendant(self, secondes):
        fin = time.monotonic() + secondes
        while time.monotonic() < fin:
            debut = time.monotonic()
            self.image()
            time.sleep(max(0.0, 0.04 - (time.monotonic() - debut)))


def souris(film, page, type_, x, y, boutons):
    px, py = page.point_du_canevas(x, y)
    film.pointeur(px, py, boutons != 0)
    parametres = {"type": type_, "x": px, "y": py, "buttons": boutons}
    if type_ != "mouseMoved":
        parametres.update({"button": "left", "clickCount": 1})
    elif boutons:
        parametres["button"] = "left"
    page.envoie("Input.dispatchMouseEvent", parametres)


def glisse(film, page, depart, arrivee, pas):
    souris(film, page, "mousePressed", depart[0], depart[1], 1)
    for k in range(1, pas + 1):
        x = depart[0] + (arrivee[0] - depart[0]) * k / pas
        y = depart[1] + (arrivee[1] - depart[1]) * k / pas
        souris(film, page, "mouseMoved", int(x), int(y), 1)
        film.pendant(0.04)


def filme(site, dossier):
    serveur = sers(site)
    navigateur = Navigateur()
    try:
        adresse = f"http://127.0.0.1:{serveur.server_address[1]}/fil.html?masses={MASSES}&angles=0"
        page = navigateur.ouvre(adresse)
        attends(lambda: page.evalue("document.readyState === 'complete' && !!window.fil"), 60, quoi="fil's page")
        page.evalue("document.getElementById('demarre').click()")
        attends(lambda: page.evalue("fil.images") >= 1, 60, quoi="the start frame")
        film = Film(page, dossier)
        film.pendant(0.5)
        pendue = [-math.pi / 2] * MASSES
        glisse(film, page, masse(pendue, 2), (340, 330), 20)
        souris(film, page, "mouseReleased", 340, 330, 0)
        film.pendant(0.8)
        page.appuie("Enter")
        film.pendant(1.2)
        # The last mass as the chain swings: read off the frame would be fragile; the page's
        # program is asked where it is through the trail's end instead.
        bout = page.evalue("""(() => {
            const c = document.getElementById('canvas');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let loin = [250, 250], plus = 0;
            for (let y = 0; y < c.height; y++) for (let x = 0; x < c.width; x++) {
                const i = 4 * (y * c.width + x);
                if (d[i] < 60 && d[i + 1] < 60 && d[i + 2] < 60) {
                    const r = Math.hypot(x - 250, y - 250);
                    if (r > plus) { plus = r; loin = [x, y]; }
                }
            }
            return loin; })()""")
        glisse(film, page, tuple(bout), (130, 200), 15)
        film.pendant(1.0)
        for k in range(1, 16):
            souris(film, page, "mouseMoved", 130 + 16 * k, 200 - 4 * k, 1)
            film.pendant(0.04)
        souris(film, page, "mouseReleased", 370, 140, 0)
        film.pendant(2.5)
        page.appuie("Escape")
        return film.nombre, film.duree
    finally:
        navigateur.ferme()
        serveur.shutdown()


def main():
    if len(sys.argv) != 3 or not os.path.isfile(os.path.join(sys.argv[1], "fil.html")):
        print(__doc__.strip(), file=sys.stderr)
        return 64
    if shutil.which("ffmpeg") is None:
        print("gif_souris.py: ffmpeg is missing (Debian package ffmpeg).", file=sys.stderr)
        return 69
    with tempfile.TemporaryDirectory(prefix="fil-souris-") as dossier:
        nombre, duree = filme(sys.argv[1], dossier)
        entree = os.path.join(dossier, "%05d.png")
        # Reading the canvas takes longer than a frame: the frames are shown at the rate they were
        # read, so that the motion keeps its pace.
        cadence = "%.3f" % (nombre / duree)
        filtre = "scale=320:-1:flags=lanczos,split[a][b];[a]palettegen=max_colors=32[p];[b][p]paletteuse"
        resultat = subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-framerate", cadence, "-i", entree,
                                   "-vf", filtre, sys.argv[2]])
        if resultat.returncode != 0:
            print(f"gif_souris.py: ffmpeg could not write {sys.argv[2]}.", file=sys.stderr)
            return 74
    print(f"{sys.argv[2]}: {nombre} frames over {duree:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
