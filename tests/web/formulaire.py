"""fil's page offers its options as fil --help states them.

Usage: /usr/bin/python3 tests/web/formulaire.py <fil> <fil.html, as the build makes it from web/site/fil.html.in>

For each option's block of the page's form: the option exists, the block's "Accepted" and
"Default" texts are fil --help's, the field's default (the value that leaves the option off the command
line) is the help's default value (empty for an option that is off by default), and the field
starts at it. The options of the runs without a
window, which the browser's fil refuses, are not offered.
"""

import html
import re
import subprocess
import sys
import unittest

SANS_FENETRE = {"--csv", "--video", "--duration", "--every", "--show"}


def options_de_l_aide(fil):
    aide = subprocess.run([fil, "--help"], check=True, capture_output=True, text=True).stdout
    return {nom: (acceptees, defaut) for nom, acceptees, defaut in re.findall(
        r"^  (--[a-z-]+) \S+\n      .*\n      Accepted: (.*?)\. Default: (.*)\.$", aide, re.M)}


def champs_de_la_page(chemin):
    """(name, data-defaut, starting value, accepted text, default text, (min, max) when the field has
    them) of each option's block."""
    with open(chemin, encoding="utf-8") as f:
        page = f.read()
    formulaire = re.search(r'<form id="options".*?</form>', page, re.S).group(0)
    champs = []
    for bloc in re.split(r'<div class="option">', formulaire)[1:]:
        champ = re.search(r'<(input|select)[^>]*name="(--[a-z-]+)"[^>]*data-defaut="([^"]*)"([^>]*)>', bloc)
        if not champ:
            continue
        balise, nom, defaut, reste = champ.groups()
        if balise == "input":
            depart = re.search(r'value="([^"]*)"', champ.group(0)).group(1)
        else:
            depart = re.search(r'<option value="([^"]*)" selected>', bloc).group(1)
        textes = [html.unescape(re.sub(r"<[^>]+>", "", re.search(rf'<span class="{classe}">(.*?)</span>', bloc, re.S)
                                       .group(1))).strip() for classe in ("acceptees", "defaut")]
        bornes = tuple(re.search(rf'{b}="([^"]*)"', champ.group(0)) for b in ("min", "max"))
        champs.append((nom, defaut, depart, *textes, tuple(b.group(1) for b in bornes if b)))
    return champs


class FormulaireDeFil(unittest.TestCase):
    fil = None
    page = None

    def test_comme_l_aide(self):
        aide = options_de_l_aide(self.fil)
        champs = champs_de_la_page(self.page)
        self.assertEqual(len(champs), 19, "masses, gravity, integrator, accelerations, step, slow-down, threshold, "
                                          "angles, velocities, the real pendulum's eight, compare, spread")
        for nom, defaut, depart, acceptees, defaut_affiche, bornes in champs:
            with self.subTest(option=nom):
                self.assertIn(nom, aide)
                self.assertNotIn(nom, SANS_FENETRE)
                self.assertEqual((acceptees, defaut_affiche), aide[nom])
                # An option that is off by default ("none: ...") has an empty field.
                premier = aide[nom][1].split(" ")[0]
                self.assertEqual(defaut, "" if premier.startswith("none") else premier)
                self.assertEqual(depart, defaut)
                # A number field's own bounds are the accepted range.
                if bornes:
                    self.assertEqual(bornes, re.search(r"from (\S+) to (\S+)$", acceptees).groups())


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    FormulaireDeFil.fil, FormulaireDeFil.page = sys.argv[1:]
    unittest.main(argv=[sys.argv[0], "-v"])
