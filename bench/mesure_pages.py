"""Measures the programs' web pages in Debian's headless chromium.

Usage: /usr/bin/python3 bench/mesure_pages.py <site folder> [program ...]

For each page: load to first frame, frame rate and spread of the frame intervals over a few
seconds of animation, red pixels seen in sampled frames, and the page's main-thread busy share
(chromium's TaskDuration) animating and in a pause. Also the sizes of each program's files,
plain and gzipped. fil is started from its form with the default options, which are
fil_rk4_10's, then measured as it is and with its readout and trail shown (keys E and T), then
with its live plots scrolled into view beside the canvas, for one chain and for the ten double
pendulums of its chaos preset; its load to first frame counts from Start. The load average is
printed with each row: other work on the machine shows in the busy share. First, the time fil's
plots take to draw series that once froze the page (tests/web/series.py).
"""

import gzip
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from navigateur import Navigateur, attends, sers  # noqa: E402
from series import IMAGES, SERIES, trace_serie  # noqa: E402
from table_programmes import masses_des_programmes  # noqa: E402

PROGRAMMES = [*masses_des_programmes(), "fil"]  # the eight programs' pages, then fil's
DUREE = 5.0  # s of each measurement


def occupation(page, duree):
    """Share of wall time the page's main thread spent in tasks over duree seconds."""
    debut, t0 = page.metrique("TaskDuration"), time.monotonic()
    time.sleep(duree)
    return (page.metrique("TaskDuration") - debut) / (time.monotonic() - t0)


def pixels_rouges(page):
    return page.evalue("""(() => {
        const d = document.getElementById('canvas').getContext('2d').getImageData(0, 0, 500, 500).data;
        let n = 0;
        for (let i = 0; i < d.length; i += 4) if (d[i] > 200 && d[i + 1] < 60) n++;
        return n; })()""")


def tailles(site, programme):
    lignes = []
    for extension in ("wasm", "js"):
        with open(os.path.join(site, f"{programme}.{extension}"), "rb") as f:
            contenu = f.read()
        lignes.append((extension, len(contenu), len(gzip.compress(contenu, 9))))
    return lignes


def mesure(navigateur, adresse, programme, touches=(), requete="", courbes=False):
    page = navigateur.ouvre(f"{adresse}/{programme}.html{requete}")
    try:
        if programme == "fil":
            attends(lambda: page.evalue("document.readyState === 'complete' && !!window.fil"), 60, quoi="the form")
            page.evalue("document.getElementById('demarre').click()")
        attends(lambda: page.evalue("window.fil ? fil.images : 0") >= 1, 60, quoi="first frame")
        if courbes:
            # The canvas and the plots beside it in the window, as someone watching them has them.
            page.evalue("document.querySelector('.programme').scrollIntoView()")
        premiere = page.evalue("fil.premiereImage - (fil.lancement || 0)" if programme == "fil"
                               else "fil.premiereImage")
        time.sleep(1.0)
        page.appuie("Enter")
        for touche in touches:
            page.appuie(touche)
        attends(lambda: page.evalue("fil.images") > 3, 20, quoi="animation")
        rouges = 0
        for _ in range(5):
            rouges = max(rouges, pixels_rouges(page))
            time.sleep(0.2)
        anime = occupation(page, DUREE)
        temps = page.evalue("fil.tempsImages.slice()")
        fenetre = [t for t in temps if t >= temps[-1] - DUREE * 1000]
        intervalles = [b - a for a, b in zip(fenetre, fenetre[1:])]
        cadence = len(intervalles) * 1000 / (fenetre[-1] - fenetre[0])
        page.appuie("Enter")
        time.sleep(1.0)
        en_pause = occupation(page, DUREE)
        page.appuie("Escape")
        return {"premiere": premiere, "cadence": cadence, "moyenne": statistics.mean(intervalles),
                "ecart": statistics.pstdev(intervalles), "min": min(intervalles), "max": max(intervalles),
                "anime": anime, "pause": en_pause, "rouges": rouges, "charge": os.getloadavg()[0]}
    finally:
        page.ferme()


def mesure_series(navigateur, adresse):
    """The time fil's page takes to draw its three plots of each series of tests/web/series.py (which
    once froze the page for 20 s), the median of 5 drawings."""
    page = navigateur.ouvre(f"{adresse}/fil.html")
    try:
        attends(lambda: page.evalue("document.readyState === 'complete' && !!window.Module"), 60, quoi="the form")
        print()
        print(f"| Series of {IMAGES} frames fed to fil's plots | drawing the three plots (ms, median of 5) |")
        print("|---|---:|")
        for nom, expression in SERIES:
            duree = statistics.median(trace_serie(page, expression)["ms"] for _ in range(5))
            print(f"| {nom} | {duree:.1f} |", flush=True)
    finally:
        page.ferme()


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    site = sys.argv[1]
    programmes = sys.argv[2:] or PROGRAMMES
    print("| Program | wasm | wasm gz | js | js gz |")
    print("|---|---:|---:|---:|---:|")
    for programme in programmes:
        (_, w, wg), (_, j, jg) = tailles(site, programme)
        print(f"| `{programme}` | {w} | {wg} | {j} | {jg} |")
    serveur = sers(site)
    adresse = f"http://127.0.0.1:{serveur.server_address[1]}"
    navigateur = Navigateur()
    try:
        if "fil" in programmes:
            mesure_series(navigateur, adresse)
        print()
        print("| Program | load to first frame (ms) | frames/s | interval mean ± sd (ms) | min–max (ms) "
              "| main thread busy, animating | in a pause | red pixels | load average |")
        print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
        # fil: (keys, address query, plots in view, what the row says)
        cas_fil = [((), "", False, ""), (("E", "T"), "", False, ", readout and trail"),
                   ((), "", True, ", plots in view"),
                   ((), "?masses=2&angles=150,120&spread=10,0.001", True, ", 10 spread chains, plots in view"),
                   ((), "?masses=1000&angles=30", True, ", 1 000 links, plots in view")]
        for programme, (touches, requete, courbes, quoi) in [(p, c) for p in programmes
                                                              for c in (cas_fil if p == "fil" else [((), "", False, "")])]:
            r = mesure(navigateur, adresse, programme, touches, requete, courbes)
            nom = f"`{programme}`" + quoi
            print(f"| {nom} | {r['premiere']:.0f} | {r['cadence']:.2f} | {r['moyenne']:.1f} ± {r['ecart']:.1f} "
                  f"| {r['min']:.0f}–{r['max']:.0f} | {100 * r['anime']:.1f} % | {100 * r['pause']:.2f} % "
                  f"| {r['rouges']} | {r['charge']:.2f} |", flush=True)
    finally:
        navigateur.ferme()
        serveur.shutdown()


if __name__ == "__main__":
    main()
