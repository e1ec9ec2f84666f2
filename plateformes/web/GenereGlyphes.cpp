// Run on the building machine while the site is built: renders the characters of fil's readout
// with the desktop's SDL_ttf, from the font the desktop reads (PoliceTtf.cpp), and writes them as
// a C++ header for the browser build (PoliceWeb.cpp), whose SDL 1.2 has no SDL_ttf.
// Usage: GenereGlyphes <header to write>

#include "PoliceMesures.h"

#include <SDL.h>
#include <cstdio> // std::fopen, std::fprintf

namespace
{
constexpr char premierCaractere = ' ';
constexpr char dernierCaractere = '~';
constexpr int nombreGlyphes = dernierCaractere - premierCaractere + 1;

// The colours of every character, each once, in the order first met.
SDL_Color palette[256];
int nombreCouleurs = 0;

// The index of colour c in the palette, added when new; -1 past 256 colours.
int indexCouleur(const SDL_Color& c)
{
    for (int i = 0; i < nombreCouleurs; ++i)
        if (palette[i].r == c.r && palette[i].g == c.g && palette[i].b == c.b)
            return i;
    if (nombreCouleurs == 256)
        return -1;
    palette[nombreCouleurs] = SDL_Color{c.r, c.g, c.b, 0};
    return nombreCouleurs++;
}

// Writes the pixels of one character as indices into the palette, in rows; false past 256 colours.
bool ecrisIndices(std::FILE* f, const GlyphePolice& g)
{
    for (int y = 0; y < g.hauteur; ++y)
    {
        std::fprintf(f, "   ");
        for (int x = 0; x < g.largeur; ++x)
        {
            const int i = indexCouleur(g.palette[g.indices[y * g.pas + x]]);
            if (i < 0)
                return false;
            std::fprintf(f, " %d,", i);
        }
        std::fprintf(f, "\n");
    }
    return true;
}

// The header: metrics, then each character's size and first index, the indices, the palette.
bool ecrisEntete(PoliceOuverte* police, std::FILE* f)
{
    int avance = 0, hauteurLigne = 0;
    if (!lisMetriquesPolice(police, &avance, &hauteurLigne))
        return false;
    std::fprintf(f,
                 "// Written by GenereGlyphes from %s: the readout's characters as SDL_ttf draws them.\n"
                 "#pragma once\n#include <SDL.h>\n\n"
                 "constexpr char policeGlyphesGeneres[] = \"%s\";\n"
                 "constexpr int avanceGlyphesGeneres = %d;\nconstexpr int hauteurLigneGlyphesGeneres = %d;\n"
                 "struct GlypheGenere\n{\n    int largeur;\n    int hauteur;\n    int debut;\n};\n"
                 "constexpr Uint8 indicesGlyphesGeneres[] = {\n",
                 nomPoliceMesures(), nomPoliceMesures(), avance, hauteurLigne);
    int tailles[nombreGlyphes][2] = {};
    for (int i = 0; i < nombreGlyphes; ++i)
    {
        GlyphePolice g{};
        if (!lisGlyphePolice(police, static_cast<char>(premierCaractere + i), &g))
            return false;
        if (!ecrisIndices(f, g))
        {
            SDL_SetError("more than 256 colours");
            return false;
        }
        tailles[i][0] = g.largeur;
        tailles[i][1] = g.hauteur;
    }
    std::fprintf(f, "};\nconstexpr GlypheGenere glyphesGeneres[%d] = {\n", nombreGlyphes);
    for (int i = 0, debut = 0; i < nombreGlyphes; debut += tailles[i][0] * tailles[i][1], ++i)
        std::fprintf(f, "    {%d, %d, %d},\n", tailles[i][0], tailles[i][1], debut);
    std::fprintf(f, "};\nconstexpr SDL_Color paletteGlyphesGeneres[%d] = {\n", nombreCouleurs);
    for (int i = 0; i < nombreCouleurs; ++i)
        std::fprintf(f, "    {%d, %d, %d, 0},\n", palette[i].r, palette[i].g, palette[i].b);
    std::fprintf(f, "};\n");
    return true;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf(stderr, "Usage: GenereGlyphes <header to write>\n");
        return 64;
    }
    std::FILE* f = std::fopen(argv[1], "w");
    if (f == nullptr)
    {
        std::perror(argv[1]);
        return 74;
    }
    PoliceOuverte police;
    const bool ouverte = ouvrePoliceMesures(&police);
    const bool ecrit = ouverte && ecrisEntete(&police, f);
    if (ouverte)
        fermePoliceMesures(&police);
    if (std::fclose(f) != 0 || !ecrit)
    {
        std::fprintf(stderr, "GenereGlyphes: %s: %s\n", nomPoliceMesures(), SDL_GetError());
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
