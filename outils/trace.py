#!/usr/bin/python3
"""Draws runs of the chain written as CSV by fil's headless mode.

  trace.py [--rod K] [--out PREFIX] [--data FILE.json] RUN.csv [RUN.csv ...]

Writes PREFIX-energy.png/.svg: the magnitude of the total energy's relative change against the
simulated time, one curve per run, on a logarithmic axis; and PREFIX-phase.png/.svg: the phase
portrait of rod K (angle against angular velocity), one panel per run. Each run is labelled by its
integrator and step, and its number of masses when the runs differ in it (its file's name too when
two would still read alike). With --data, the series drawn (taken back from the figures) are
written to FILE.json as well.
"""

import argparse
import json
import os
import sys

import numpy as np


def pyplot():
    """Matplotlib, loaded only once the runs have been read (it takes a second to start)."""
    import matplotlib  # pylint: disable=import-outside-toplevel

    matplotlib.use("Agg")  # files only: no display is needed
    import matplotlib.pyplot  # pylint: disable=import-outside-toplevel

    return matplotlib.pyplot


class ErreurDonnees(Exception):
    """A file that is not a run as fil writes it."""


def lis_parametres(ligne):
    """The '# key=value key=value ...' first line, as a dict of strings."""
    if not ligne.startswith("#"):
        raise ErreurDonnees("the first line does not start with '#' (not a run written by fil)")
    parametres = {}
    for element in ligne[1:].split():
        cle, _, valeur = element.partition("=")
        parametres[cle] = valeur
    return parametres


def lis_run(chemin):
    """(parameters, column names, rows as a 2-D array) of one CSV file."""
    with open(chemin, encoding="ascii") as f:
        parametres = lis_parametres(f.readline())
        colonnes = f.readline().strip().split(",")
        if colonnes[0] != "t" or "relative_change" not in colonnes:
            raise ErreurDonnees("the second line is not the column names t,theta_1,...")
        lignes = f.readlines()
    try:
        valeurs = np.loadtxt(lignes, delimiter=",", ndmin=2)
    except ValueError:
        raise ErreurDonnees(premiere_ligne_fautive(lignes, len(colonnes))) from None
    if valeurs.shape[0] == 0:
        raise ErreurDonnees("no rows")
    if valeurs.shape[1] != len(colonnes):
        raise ErreurDonnees(f"{valeurs.shape[1]} fields per row for {len(colonnes)} columns")
    return parametres, colonnes, valeurs


def premiere_ligne_fautive(lignes, nombre_colonnes):
    """Says which row is not nombre_colonnes numbers (lines counted from 1, the header's two included)."""
    for numero, ligne in enumerate(lignes, start=3):
        champs = ligne.strip().split(",")
        if len(champs) != nombre_colonnes:
            return f"line {numero}: {len(champs)} fields for {nombre_colonnes} columns"
        for champ in champs:
            try:
                float(champ)
            except ValueError:
                return f"line {numero}: '{champ}' is not a number"
    return "not a table of numbers"


def nom_run(parametres):
    """The legend of one run: its integrator and time step."""
    nom = parametres.get("integrator", "?")
    if "method" in parametres:
        nom += " " + parametres["method"]
    return f"{nom}, h = {parametres.get('step_s', '?')} s"


def masses_communes(runs):
    """The number of masses of every run when they all have the same, else None."""
    masses = {parametres.get("masses", "?") for parametres, _, _ in runs}
    return masses.pop() if len(masses) == 1 else None


def legendes(runs, chemins):
    """Each run's own legend: its integrator and step, with its number of masses when the runs do not
    all have the same, and its file's name when two runs would still read alike."""
    communes = masses_communes(runs)
    noms = []
    for parametres, _, _ in runs:
        nom = nom_run(parametres)
        if communes is None:
            nom = f"N = {parametres.get('masses', '?')}, {nom}"
        noms.append(nom)
    return [f"{nom} ({os.path.basename(chemin)})" if noms.count(nom) > 1 else nom
            for nom, chemin in zip(noms, chemins)]


def colonne(colonnes, valeurs, nom):
    return valeurs[:, colonnes.index(nom)]


def figure_energie(runs, noms):
    """|relative change of the total energy| against time, one curve per run."""
    fig, axe = pyplot().subplots(figsize=(8, 4.5), layout="constrained")
    logarithmique = False
    for (_, colonnes, valeurs), nom in zip(runs, noms):
        t = colonne(colonnes, valeurs, "t")
        ecart = np.abs(colonne(colonnes, valeurs, "relative_change"))
        # A logarithmic axis cannot show an exact zero (the first row always is one).
        garde = ecart > 0
        logarithmique = logarithmique or bool(garde.any())
        axe.plot(t[garde], ecart[garde], label=nom, linewidth=1)
    if logarithmique:
        axe.set_yscale("log")
    masses = masses_communes(runs)
    axe.set_title(f"Chain of {masses} masses: drift of the total energy" if masses is not None
                  else "Drift of the total energy")
    axe.set_xlabel("simulated time (s)")
    axe.set_ylabel("|relative change of the total energy|")
    axe.grid(True, which="major", alpha=0.4)
    axe.legend()
    return fig


def figure_phase(runs, noms, tige):
    """Angle of rod `tige` against its angular velocity, one panel per run."""
    fig, axes = pyplot().subplots(1, len(runs), figsize=(4.5 * len(runs), 4.5), layout="constrained", squeeze=False)
    for axe, (_, colonnes, valeurs), nom in zip(axes[0], runs, noms):
        angle = colonne(colonnes, valeurs, f"theta_{tige}")
        vitesse = colonne(colonnes, valeurs, f"omega_{tige}")
        axe.plot(angle, vitesse, linewidth=0.6, label=nom)
        axe.set_title(nom)
        axe.set_xlabel(f"angle of rod {tige} (rad)")
        axe.set_ylabel(f"angular velocity of rod {tige} (rad/s)")
        axe.grid(True, alpha=0.4)
    return fig


def series_tracees(fig):
    """What the figure's curves hold, read back from them: [{label, x, y}, ...]."""
    return [
        {"label": ligne.get_label(), "x": ligne.get_xdata().tolist(), "y": ligne.get_ydata().tolist()}
        for axe in fig.axes
        for ligne in axe.get_lines()
    ]


def main(arguments):
    lecteur = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    lecteur.add_argument("runs", nargs="+", metavar="RUN.csv")
    lecteur.add_argument("--rod", type=int, default=1, help="rod of the phase portrait, from 1 (default 1)")
    lecteur.add_argument("--out", default="fil", help="prefix of the figure files (default fil)")
    lecteur.add_argument("--data", help="also write the series drawn to this JSON file")
    options = lecteur.parse_args(arguments)
    # Where the files go, before the runs are read: a folder that is not there is said at once.
    for chemin in (f"{options.out}-energy.png", options.data):
        dossier = os.path.dirname(chemin) if chemin else ""
        if dossier and not os.path.isdir(dossier):
            print(f"trace.py: cannot write {chemin}: no folder {dossier}", file=sys.stderr)
            return 1

    runs = []
    for chemin in options.runs:
        try:
            runs.append(lis_run(chemin))
        except (OSError, ValueError, ErreurDonnees) as e:
            print(f"trace.py: {chemin}: {e}", file=sys.stderr)
            return 1
    for chemin, (parametres, _, _) in zip(options.runs, runs):
        masses = int(parametres.get("masses", "0"))
        if not 1 <= options.rod <= masses:
            print(f"trace.py: {chemin}: no rod {options.rod} in a chain of {masses} masses", file=sys.stderr)
            return 1

    noms = legendes(runs, options.runs)
    figures = {"energy": figure_energie(runs, noms), "phase": figure_phase(runs, noms, options.rod)}
    donnees = {}
    try:
        for nom, fig in figures.items():
            for extension in ("png", "svg"):
                fig.savefig(f"{options.out}-{nom}.{extension}", dpi=100)
            donnees[nom] = series_tracees(fig)
            pyplot().close(fig)
        if options.data:
            with open(options.data, "w", encoding="ascii") as f:
                json.dump(donnees, f)
    except OSError as e:
        print(f"trace.py: cannot write {e.filename}: {e.strerror}", file=sys.stderr)
        return 1
    for nom in figures:
        print(f"{options.out}-{nom}.png {options.out}-{nom}.svg")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
