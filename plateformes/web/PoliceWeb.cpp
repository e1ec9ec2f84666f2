// The readout's characters in the browser, where the SDL 1.2 has no SDL_ttf: those the desktop's
// SDL_ttf rendered from the desktop's font file when the site was built (GenereGlyphes.cpp), so
// that the readout shows the same pixels as on the desktop.

#include "GlyphesGeneres.h" // written by GenereGlyphes into the build folder
#include "PoliceMesures.h"

namespace
{
constexpr char premierCaractere = ' ';
constexpr char dernierCaractere = '~';
constexpr int nombreCouleurs =
    static_cast<int>(sizeof paletteGlyphesGeneres / sizeof paletteGlyphesGeneres[0]);
} // namespace

bool ouvrePoliceMesures(PoliceOuverte*)
{
    return true;
}

bool lisMetriquesPolice(const PoliceOuverte*, int* avance, int* hauteurLigne)
{
    *avance = avanceGlyphesGeneres;
    *hauteurLigne = hauteurLigneGlyphesGeneres;
    return true;
}

bool lisGlyphePolice(PoliceOuverte*, char c, GlyphePolice* glyphe)
{
    if (c < premierCaractere || c > dernierCaractere)
    {
        SDL_SetError("le caractere %d n'a pas ete rendu a la construction", c);
        return false;
    }
    const GlypheGenere& g = glyphesGeneres[c - premierCaractere];
    *glyphe = GlyphePolice{
        g.largeur,     g.hauteur, g.largeur, indicesGlyphesGeneres + g.debut, paletteGlyphesGeneres,
        nombreCouleurs};
    return true;
}

void fermePoliceMesures(PoliceOuverte*)
{
}

const char* nomPoliceMesures()
{
    return policeGlyphesGeneres;
}
