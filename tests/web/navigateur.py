"""A headless chromium driven through its DevTools protocol, and the site served beside it.

Only Debian's packages are used: /usr/bin/chromium and python3-websocket. The browser starts
with a fresh profile, no network services of its own and downloads allowed into a folder.
"""

import base64
import functools
import http.server
import json
import math
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
# A phone's screen, as DevTools' device metrics: 390 x 844 CSS pixels at 3 device pixels each.
TELEPHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}


def attends(condition, delai, pas=0.05, quoi="condition"):
    """Polls condition() until it returns something true, for at most delai seconds."""
    limite = time.monotonic() + delai
    while True:
        valeur = condition()
        if valeur:
            return valeur
        if time.monotonic() > limite:
            raise AssertionError(f"{quoi}: not met within {delai} s")
        time.sleep(pas)


class _Silencieux(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def log_message(self, *args):
        pass


def sers(dossier, port=0):
    """Serves dossier on 127.0.0.1 in a background thread; returns the server."""
    gestionnaire = functools.partial(_Silencieux, directory=str(dossier))
    serveur = http.server.ThreadingHTTPServer(("127.0.0.1", port), gestionnaire)
    threading.Thread(target=serveur.serve_forever, daemon=True).start()
    return serveur


class Navigateur:
    """One chromium process; pages are targets driven over one flat DevTools connection."""

    def __init__(self):
        self.profil = tempfile.mkdtemp(prefix="fil-chromium-")
        self.telechargements = tempfile.mkdtemp(prefix="fil-telechargements-")
        options = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   "--no-default-browser-check", "--window-size=1200,800",
                   f"--user-data-dir={self.profil}", "--remote-debugging-port=0", "about:blank"]
        if os.geteuid() == 0:
            options.insert(0, "--no-sandbox")
        self.processus = subprocess.Popen([CHROMIUM, *options], stdin=subprocess.DEVNULL,
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        fichier = os.path.join(self.profil, "DevToolsActivePort")
        port = attends(lambda: self._litPort(fichier), 60, quoi="chromium's DevTools port")
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/version") as reponse:
            adresse = json.load(reponse)["webSocketDebuggerUrl"]
        self.connexion = websocket.create_connection(adresse, timeout=60, suppress_origin=True)
        self.numero = 0
        self.requetes = []  # the address of every request of a page whose Network domain is on
        self.envoie("Browser.setDownloadBehavior",
                    {"behavior": "allow", "downloadPath": self.telechargements, "eventsEnabled": True})

    def _litPort(self, fichier):
        if self.processus.poll() is not None:
            raise AssertionError(f"chromium ended with status {self.processus.returncode}")
        try:
            with open(fichier) as f:
                return f.readline().strip() or None
        except FileNotFoundError:
            return None

    def envoie(self, methode, parametres=None, session=None):
        """Sends one command and returns its result; of the events met on the way, only the
        requests' addresses are kept (Page.ecoute_reseau), the others are dropped."""
        self.numero += 1
        attendu = self.numero
        message = {"id": attendu, "method": methode, "params": parametres or {}}
        if session:
            message["sessionId"] = session
        self.connexion.send(json.dumps(message))
        while True:
            reponse = json.loads(self.connexion.recv())
            if reponse.get("method") == "Network.requestWillBeSent":
                self.requetes.append(reponse["params"]["request"]["url"])
            if reponse.get("method") == "Target.attachedToTarget":
                # A worker of a page whose requests are noted: its own requests too. It waits for
                # this before it runs; the answers to these two commands are dropped on the way.
                for commande in ("Network.enable", "Runtime.runIfWaitingForDebugger"):
                    self.numero += 1
                    self.connexion.send(json.dumps({"id": self.numero, "method": commande, "params": {},
                                                    "sessionId": reponse["params"]["sessionId"]}))
            if reponse.get("id") == attendu:
                if "error" in reponse:
                    raise AssertionError(f"{methode}: {reponse['error']}")
                return reponse["result"]

    def ouvre(self, adresse, reseau=False):
        """A new page at adresse; with reseau, every request it and its workers make is noted in
        self.requetes."""
        cible = self.envoie("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.envoie("Target.attachToTarget", {"targetId": cible, "flatten": True})["sessionId"]
        page = Page(self, cible, session)
        page.envoie("Page.enable")
        page.envoie("Performance.enable")
        if reseau:
            page.envoie("Network.enable")
            page.envoie("Target.setAutoAttach", {"autoAttach": True, "waitForDebuggerOnStart": True, "flatten": True})
        page.envoie("Page.navigate", {"url": adresse})
        return page

    def ferme(self):
        try:
            self.connexion.close()
        finally:
            self.processus.terminate()
            try:
                self.processus.wait(20)
            except subprocess.TimeoutExpired:
                self.processus.kill()
                self.processus.wait()
            shutil.rmtree(self.profil, ignore_errors=True)
            shutil.rmtree(self.telechargements, ignore_errors=True)


# windowsVirtualKeyCode, key and code of the keys the programs answer.
TOUCHES = {
    "Enter": (13, "Enter", "Enter"),
    "Escape": (27, "Escape", "Escape"),
    "Delete": (46, "Delete", "Delete"),
    "Backspace": (8, "Backspace", "Backspace"),
    "Space": (32, " ", "Space"),
    "E": (69, "e", "KeyE"),
    "T": (84, "t", "KeyT"),
    "Tab": (9, "Tab", "Tab"),
}
MAJ = 8  # DevTools' modifier bit of Shift


class Page:
    def __init__(self, navigateur, cible, session):
        self.navigateur = navigateur
        self.cible = cible
        self.session = session

    def envoie(self, methode, parametres=None):
        return self.navigateur.envoie(methode, parametres, self.session)

    def evalue(self, expression):
        resultat = self.envoie("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                    "awaitPromise": True})
        if "exceptionDetails" in resultat:
            raise AssertionError(f"{expression}: {resultat['exceptionDetails']}")
        return resultat["result"].get("value")

    def appuie(self, nom, modificateurs=0):
        code, cle, code_physique = TOUCHES[nom]
        commun = {"windowsVirtualKeyCode": code, "nativeVirtualKeyCode": code, "key": cle, "code": code_physique,
                  "modifiers": modificateurs}
        self.envoie("Input.dispatchKeyEvent", {"type": "rawKeyDown", **commun})
        self.envoie("Input.dispatchKeyEvent", {"type": "keyUp", **commun})

    def point_du_canevas(self, x, y):
        """The point of the page's viewport, in whole CSS pixels as a mouse event carries it, that
        the page's SDL reads as pixel (x, y) of the canvas: it scales the offset from the canvas's
        border box by the canvas's width over that box's, and truncates. The canvas is scrolled
        into view first."""
        r = self.evalue("(() => { const c = document.getElementById('canvas');"
                        " c.scrollIntoView({block: 'center', inline: 'center'});"
                        " const r = c.getBoundingClientRect();"
                        " return [r.left, r.top, r.width / c.width, r.height / c.height]; })()")
        return math.ceil(r[0] + x * r[2]), math.ceil(r[1] + y * r[3])

    def pixel_lu(self, px, py):
        """The canvas pixel that the page's SDL reads for the viewport point (px, py)."""
        r = self.evalue("(() => { const c = document.getElementById('canvas'); const r = c.getBoundingClientRect();"
                        " return [r.left, r.top, c.width / r.width, c.height / r.height]; })()")
        return int((px - r[0]) * r[2]), int((py - r[1]) * r[3])

    def emule_telephone(self):
        """A phone's screen from now on: 390 x 844 CSS pixels at 3 device pixels each, touch."""
        self.envoie("Emulation.setDeviceMetricsOverride", TELEPHONE)
        self.envoie("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})

    def glisse(self, chemin, doigt=False):
        """Presses at the first canvas pixel of chemin, moves through the others and lets go at the
        last: with the mouse's left button, or with one finger (touch events)."""
        points = [self.point_du_canevas(x, y) for x, y in chemin]
        lus = [self.pixel_lu(px, py) for px, py in points]
        self.dernier_glisse = lus
        if doigt:
            self.envoie("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [
                {"x": points[0][0], "y": points[0][1]}]})
            for px, py in points[1:]:
                self.envoie("Input.dispatchTouchEvent", {"type": "touchMove", "touchPoints": [{"x": px, "y": py}]})
            self.envoie("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
            return
        commun = {"button": "left", "clickCount": 1}
        self.envoie("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": points[0][0], "y": points[0][1]})
        self.envoie("Input.dispatchMouseEvent", {"type": "mousePressed", "x": points[0][0], "y": points[0][1],
                                                 "buttons": 1, **commun})
        for px, py in points[1:]:
            self.envoie("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": px, "y": py, "button": "left",
                                                     "buttons": 1})
        self.envoie("Input.dispatchMouseEvent", {"type": "mouseReleased", "x": points[-1][0], "y": points[-1][1],
                                                 "buttons": 0, **commun})

    def pixels(self):
        """The canvas as bytes, 4 per pixel (red, green, blue, alpha), rows top-down."""
        donnees = self.evalue("""(() => {
            const c = document.getElementById('canvas');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let s = '';
            for (let i = 0; i < d.length; i += 65536)
                s += String.fromCharCode.apply(null, d.subarray(i, i + 65536));
            return btoa(s);
        })()""")
        return base64.b64decode(donnees)

    def capture(self, chemin, pleine_page=False):
        """A PNG of what the screen shows of the page (or of the whole page), written to chemin."""
        donnees = self.envoie("Page.captureScreenshot", {"format": "png",
                                                         "captureBeyondViewport": pleine_page})["data"]
        with open(chemin, "wb") as f:
            f.write(base64.b64decode(donnees))

    def metrique(self, nom):
        for m in self.envoie("Performance.getMetrics")["metrics"]:
            if m["name"] == nom:
                return m["value"]
        return None

    def ferme(self):
        """Closes the page, once: a test may close it early, before its cleanup does."""
        if self.cible is not None:
            self.navigateur.envoie("Target.closeTarget", {"targetId": self.cible})
            self.cible = None
